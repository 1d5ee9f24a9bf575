// The designer's property panel: the properties of the selection (object,
// band or, with nothing selected, the report and its page).
#pragma once

#include "report/designer.h"

#include <QWidget>

class QFormLayout;
class QPlainTextEdit;
class QScrollArea;

namespace jxc::report {

class DesignPropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignPropertyPanel(ReportDesigner *designer, QWidget *parent = nullptr);

    // Shows the properties of the current selection.
    void rebuild();
    // After a change of the template: rebuilds, unless the change came from
    // the panel itself (so that typing keeps its place).
    void refresh();
    // Focuses the text editor of a text or barcode object.
    void focusTextEditor();
    // Inserts at the text editor's cursor; false when no text editor is shown.
    bool insertIntoText(const QString &text);

private:
    QWidget *buildReport();
    QWidget *buildBand(int band);
    QWidget *buildObject(const DesignItem &item);
    void addGeometryRows(QFormLayout *form, const DesignItem &item);
    void addFontRows(QFormLayout *form, const ReportFont &font, const QString &prefix,
                     const std::function<ReportFont &(ReportObject &)> &fontOf);
    void commitObject(const QString &undoText, const QString &key, const std::function<void(ReportObject &)> &change);
    void commitBand(const QString &undoText, const QString &key, const std::function<void(ReportBand &)> &change);
    void commitReport(const QString &undoText, const QString &key, const std::function<void(Report &)> &change);

    ReportDesigner *m_designer;
    QScrollArea *m_scroll = nullptr;
    QPlainTextEdit *m_textEditor = nullptr;
    DesignItem m_item;
    bool m_editing = false;
};

} // namespace jxc::report
