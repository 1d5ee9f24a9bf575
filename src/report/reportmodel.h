// The report object model: a page with bands, the objects on the bands, the
// report's variables, and the load and save of templates (report/<name>.fr3,
// our own XML band format; docs/report-format.md describes it).
//
// Every length is in millimetres, every font size in points. A designer edits
// this model directly and saves it with Report::save.
#pragma once

#include "report/reportdataset.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace jxc::report {

class PreparedReport;

// The font every new object gets, and the one that carries the Chinese glyphs.
inline const QString kDefaultFontFamily = QStringLiteral("WenQuanYi Zen Hei");
inline constexpr double kDefaultFontSize = 10.0;

struct ReportFont {
    QString family = kDefaultFontFamily;
    double size = kDefaultFontSize;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    // The QFont at `size` points (no hinting, so that measuring and drawing
    // agree on every device).
    QFont toQFont() const;
    bool operator==(const ReportFont &) const = default;
};

// The four sides of an object's frame.
struct FrameStyle {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;  // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const FrameStyle &) const = default;
};

// How an expression's number is shown. Literal text and texts that are not
// numbers are never changed by a format.
struct DisplayFormat {
    enum class Kind { None, Number, Currency };
    // Where the number of decimals comes from: the format itself, or the
    // system parameters of the login (amounts and prices: cs_xsws,
    // quantities: cs_cbjs), read when the report is laid out.
    enum class Decimals { Fixed, Amount, Quantity };
    Kind kind = Kind::None;
    int decimals = 2;
    Decimals decimalsFrom = Decimals::Fixed;
    bool thousands = false;
    QString symbol = QStringLiteral("￥");

    bool isNone() const { return kind == Kind::None; }
    // The decimals shown: `decimals`, or the parameter's.
    int effectiveDecimals() const;
    // The text of `value` in this format; `ok` is false (and the plain text
    // returned) when the value is not a number or the format is None.
    QString apply(const QVariant &value, bool *ok = nullptr) const;
    bool operator==(const DisplayFormat &) const = default;
};

enum class ObjectKind { Text, Line, Rect, Picture, Barcode, Table };

class ReportObject {
public:
    virtual ~ReportObject() = default;
    virtual ObjectKind kind() const = 0;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QString name;
    QRectF geometry;  // mm, relative to the top-left corner of its band
};

// Text with embedded expressions: [variable], [dataset."field"],
// [SUM(dataset."field")], [COUNT], [Line#], [Page#], [TotalPages#], [Date].
class TextObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Text; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<TextObject>(*this); }

    QString text;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    FrameStyle frame;
    bool wordWrap = false;
    DisplayFormat format;
    QColor background;  // invalid: transparent
};

// A straight line from the top-left to the bottom-right corner of its
// geometry: height 0 draws a horizontal line, width 0 a vertical one.
class LineObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Line; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<LineObject>(*this); }

    double lineWidth = 0.2;  // mm
    QColor color = Qt::black;
};

class RectObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Rect; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<RectObject>(*this); }

    double lineWidth = 0.2;  // mm; 0: no outline
    QColor color = Qt::black;
    QColor fill;  // invalid: not filled
};

// A picture embedded in the template, or read from a file (relative paths are
// taken from the template's folder).
class PictureObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Picture; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<PictureObject>(*this); }

    QString fileName;
    QImage image;  // embedded (saved as PNG inside the template)
    bool keepAspect = true;
};

// A Code 39 barcode of the text (expressions allowed) drawn across the width.
class BarcodeObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Barcode; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<BarcodeObject>(*this); }

    QString text;
    bool showText = true;
    double ratio = 3.0;  // wide element : narrow element
    ReportFont font;
};

struct TableColumn {
    QString field;
    QString title;
    double width = 0;  // mm; 0 shares the width left by the others
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    DisplayFormat format;
    bool operator==(const TableColumn &) const = default;
};

// Lays out a dataset's rows as a grid: a title row (repeated at the top of
// every page the table runs onto), then one row per dataset row. Without
// columns it shows every field of the dataset, titled with the field names.
class TableObject : public ReportObject {
public:
    ObjectKind kind() const override { return ObjectKind::Table; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<TableObject>(*this); }

    QString dataset;
    QList<TableColumn> columns;
    ReportFont headerFont = [] { ReportFont f; f.bold = true; return f; }();
    ReportFont font;
    double headerHeight = 7;  // mm
    double rowHeight = 6;     // mm; rows grow when wordWrap needs more
    bool wordWrap = false;
    bool gridLines = true;
    double lineWidth = 0.2;   // mm
    QColor headerBackground = QColor(0xee, 0xee, 0xee);
};

enum class BandType {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    MasterData,
    GroupHeader,
    GroupFooter,
    ReportSummary,
    PageFooter,
};
QString bandTypeName(BandType type);
std::optional<BandType> bandTypeFromName(const QString &name);

class ReportBand {
public:
    ReportBand() = default;
    explicit ReportBand(BandType t, double h = 10) : type(t), height(h) {}
    ReportBand(const ReportBand &other);
    ReportBand &operator=(const ReportBand &other);
    ReportBand(ReportBand &&) = default;
    ReportBand &operator=(ReportBand &&) = default;

    BandType type = BandType::MasterData;
    QString name;
    double height = 10;     // mm
    bool canGrow = false;   // grows to fit word-wrapped texts and tables
    QString dataset;        // MasterData: the dataset it runs over
    QString condition;      // GroupHeader: a new group starts when its value changes
    QString group;          // GroupFooter: the name of its GroupHeader ('' = innermost open)
    int columns = 1;        // MasterData: rows laid out across in this many columns
    double columnWidth = 0; // mm; 0 = the printable width divided by the columns

    std::vector<std::unique_ptr<ReportObject>> objects;

    // Adds an object and returns it (owned by the band).
    template <class T> T *add(std::unique_ptr<T> object)
    {
        T *raw = object.get();
        objects.push_back(std::move(object));
        return raw;
    }
    TextObject *addText(const QRectF &geometry, const QString &text,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
};

enum class Orientation { Portrait, Landscape };

struct PaperSize {
    QString name;   // "A4", "A5", "B5", "Letter", "Custom"
    double width;   // mm, portrait
    double height;  // mm, portrait
};
// The paper of a name ("A4" when unknown).
PaperSize paperByName(const QString &name);

class ReportPage {
public:
    QString paperName = QStringLiteral("A4");
    double paperWidth = 210;   // mm, as in portrait
    double paperHeight = 297;  // mm, as in portrait
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    QList<ReportBand> bands;

    void setPaper(const QString &name);            // a named size
    void setCustomPaper(double width, double height);
    QSizeF pageSize() const;                        // mm, oriented
    QRectF printableRect() const;                   // mm, on the oriented page
    // Appends a band. The reference is valid until the next band is added.
    ReportBand &addBand(BandType type, double height);
    ReportBand *findBand(BandType type);
    const ReportBand *findBand(BandType type) const;
};

// A report: its template (page, bands, variables with their default values)
// and, at run time, the datasets bound to it.
class Report {
public:
    Report();
    Report(const Report &other) = default;
    Report &operator=(const Report &other) = default;

    // Loads a template file. A missing or unreadable file leaves an empty
    // report (one empty A4 page, no variables) and returns false; errorString()
    // says why. Bound datasets stay bound.
    bool load(const QString &path);
    bool loadFromXml(const QByteArray &xml);
    bool save(const QString &path);
    QByteArray toXml() const;
    // Back to an empty report (keeps the bound datasets).
    void clear();

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }
    QString errorString() const { return m_error; }
    QString name;         // short name shown in titles ("cgjh")
    QString description;  // what the template prints ("采购入库单")
    // The operation-log note of the report's print ("打印商品销售单"), written
    // by its runner once the report was shown or printed; '' none. Run time only.
    QString printLog;

    ReportPage page;

    // --- variables: named texts, never evaluated --------------------------
    // Names are matched without regard to letter case; the list keeps the
    // order in which names were first set.
    QStringList variableNames() const;
    bool hasVariable(const QString &name) const;
    QString variable(const QString &name) const;
    void setVariable(const QString &name, const QString &value);
    void removeVariable(const QString &name);
    void clearVariables();

    // --- datasets (run time only, not saved) --------------------------------
    void setDataset(const QString &name, const ReportDataset &data);
    void removeDataset(const QString &name);
    void clearDatasets();
    const ReportDataset *dataset(const QString &name) const;
    QStringList datasetNames() const;

    // Lays the report out on pages (reportengine.cpp). A master band of many
    // rows reports progress (kReportLayoutProgressText); a 取消 throws
    // OperationCancelled.
    PreparedReport prepare() const;

private:
    struct Variable {
        QString name;
        QString value;
    };
    int variableIndex(const QString &name) const;

    QList<Variable> m_variables;
    QMap<QString, ReportDataset> m_datasets;  // key: lower-case name
    QMap<QString, QString> m_datasetNames;    // lower-case -> as given
    QString m_fileName;
    QString m_error;
};

} // namespace jxc::report
