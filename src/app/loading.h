// The splash window TF_Loading: shown modally at start-up, it steps its
// status text once a second and closes itself on the third tick.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace jxc {

class TF_Loading : public QDialog {
    Q_OBJECT
public:
    explicit TF_Loading(QWidget *parent = nullptr);

    int loadingStep() const { return m_loadingStep; }
    QString message() const;
    QTimer *timer() const { return Timer1; }

Q_SIGNALS:
    void messageChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void formActivate();
    void timer1Timer();
    void setMessage(const QString &text);

    int m_loadingStep = 0;
    QLabel *lMsg = nullptr;
    QTimer *Timer1 = nullptr;
};

} // namespace jxc
