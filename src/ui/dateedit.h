// DateEdit: the date pickers of the windows. Dates show and read as
// yyyy-MM-dd whatever the user's regional settings, with a drop-down
// calendar. It tells the window when its calendar closes (the future-date
// question settles there) and when the operator leaves it (documents are
// renumbered for the new date then).
#pragma once

#include <QDateEdit>

namespace jxc {

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    explicit DateEdit(const QDate &date, QWidget *parent = nullptr);

    QString dateText() const;  // yyyy-MM-dd

Q_SIGNALS:
    void calendarClosed();  // the drop-down calendar closed (a date picked or not)
    void left();            // the focus went to another control

protected:
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp();
    QWidget *m_watchedPopup = nullptr;
};

} // namespace jxc
