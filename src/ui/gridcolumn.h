// A column of a DataGrid: its field, caption, width and display pattern,
// what it holds (which sets its least width) and its footer summary. The
// grid creates its columns (DataGrid::addColumn) and owns them.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace jxc {

class DataGrid;

enum class FooterKind {
    None,
    Sum,    // the sum of the column over every row passing the filter
    Count,  // the number of those rows, after an optional prefix
    Text,   // a text (or a value) supplied by the window
};

class GridColumn {
public:
    // What a column holds. It sets the column's least width (the widest
    // content of that kind in the grid's font) and who takes spare width.
    enum class Content {
        Text,       // names and other free text: the width the window gives
        DocNumber,  // "CJ26121210001"
        Date,       // "2026-12-12"
        DateTime,   // "2026-12-12 08:30:00"
        Code,       // codes and barcodes of records
        Phone,      // telephone and fax numbers
        Number,     // amounts, prices, quantities (any column with a display format)
        Remark,     // remarks: they take the spare width of the grid
    };
    // The kind a column of that field and caption holds, read from the
    // usual names ("gl_djh", "*rq", "*_sn", "*tele*", "*note*") and captions
    // ("单据号", "日期", "编号", "电话", "备注").
    static Content guessContent(const QString &field, const QString &caption);

    QString field() const { return m_field; }
    int index() const { return m_index; }  // position among the grid's columns as added

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int width() const;  // current width in pixels
    void setWidth(int pixels);
    QString band() const { return m_band; }
    void setBand(const QString &band);  // caption of the upper header row above this column
    // Guessed from field and caption unless set; a column with a display
    // format or a currency column holds numbers.
    Content content() const;
    void setContent(Content content);
    // The least width of the column: its caption and, for key columns, the
    // widest text of its kind and of the rows loaded so far.
    int minimumWidth() const;

    // Numbers shown by a pattern of the class library's notation (formats.h
    // formatFloat: "￥,0.00;-￥,0.00", "#0.00;-#.00"); '' shows plain text.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern);
    // A currency column: its values are numbers, right-aligned (the format
    // setters make price, amount and quantity columns currency columns).
    bool isCurrency() const { return m_currency; }
    void setCurrency(bool on);
    // An amount column (totals, costs, what is due or paid) keeps room for
    // amounts up to 99,999,999.99 in its pattern, sign, "￥" and separators
    // included; other number columns for six integer digits. Wider figures
    // widen the column as the rows bring them; a figure that still has too
    // little room shows cut with "…" and whole in its tooltip.
    bool isAmount() const { return m_amount; }
    void setAmount(bool on);

    FooterKind footerKind() const { return m_footerKind; }
    void setFooterSum();
    void setFooterCount(const QString &prefix = QString());
    void setFooterText(const QString &text);
    // A number the window computed, shown in the footer format.
    void setFooterValue(double value);
    void clearFooter();
    QString footerPrefix() const { return m_footerText; }  // of a count, or the supplied text
    std::optional<double> footerValue() const { return m_footerValue; }
    QString footerFormat() const { return m_footerFormat; }
    void setFooterFormat(const QString &pattern);
    QColor footerColor() const { return m_footerColor; }
    void setFooterColor(const QColor &color);

private:
    friend class DataGrid;
    GridColumn(DataGrid *grid, int index, const QString &field, const QString &caption, int width);
    void changed(bool footerOnly);

    DataGrid *m_grid;
    int m_index;
    QString m_field;
    QString m_caption;
    bool m_visible = true;
    int m_designWidth;
    Content m_content = Content::Text;
    bool m_contentSet = false;
    int m_dataWidth = 0;  // widest loaded text of a key column
    // The figure minimumWidth() keeps room for, in m_sampleFormat.
    mutable QString m_sample;
    mutable QString m_sampleFormat;
    mutable bool m_sampleAmount = false;
    QString m_band;
    QString m_displayFormat;
    bool m_currency = false;
    bool m_amount = false;
    FooterKind m_footerKind = FooterKind::None;
    QString m_footerText;
    std::optional<double> m_footerValue;
    QString m_footerFormat;
    QColor m_footerColor;
};

} // namespace jxc
