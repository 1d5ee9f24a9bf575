// Templates on disk: Report::load, loadFromXml, toXml and save, in the XML
// band format of report/<name>.fr3 (docs/report-format.md describes it).
#include "report/reportmodel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace jxc::report {

namespace {

// Writes a number with at most three decimals and without trailing zeros: 12.500 becomes 12.5 and
// 210.000 becomes 210. The loop stops once the point is gone, so the last zero of 210 stays. A
// tiny negative such as -0.0001 shrinks to -0 and is returned as 0.
QString num(double v)
{
    QString t = QString::number(v, 'f', 3);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Gives the attribute word for the horizontal part of an alignment. Whatever is neither right nor
// centred counts as left, which is also what parseAlign() assumes for a missing attribute, so
// Writer can leave that word out.
QString alignH(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// Vertical counterpart of alignH(). Here the fallback is center, again the value parseAlign()
// takes when the attribute is missing.
QString alignV(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// Turns the two words back into flags, always giving one horizontal and one vertical flag. Missing
// or unknown words become left and vertically centred. These fallbacks must stay in step with the
// words Writer omits, or saved templates would change their alignment when read back.
Qt::Alignment parseAlign(const QString &h, const QString &v)
{
    Qt::Alignment a;
    if (h == QLatin1String("right"))
        a |= Qt::AlignRight;
    else if (h == QLatin1String("center"))
        a |= Qt::AlignHCenter;
    else
        a |= Qt::AlignLeft;
    if (v == QLatin1String("top"))
        a |= Qt::AlignTop;
    else if (v == QLatin1String("bottom"))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

// Writes report objects as elements into a stream that toXml() has already positioned inside a
// band. Most values equal to their default are left out, and Reader fills them in from the same
// defaults. Changing a default in the model therefore also changes how templates saved earlier are
// read. Attributes have to be written before the first child element, because QXmlStreamWriter
// accepts them only directly after the start tag.
class Writer {
public:
    explicit Writer(QXmlStreamWriter &w) : x(w) {}

    void font(const char *element, const ReportFont &f)
    {
        // The comparison is with a plain ReportFont, and bold, italic and underline are written
        // only when true. This suits only fonts that start out as a plain ReportFont on reading; a
        // font with another starting value, such as the table's header font, needs its attributes
        // written out.
        const ReportFont d;
        if (f == d)
            return;
        x.writeStartElement(QString::fromLatin1(element));
        if (f.family != d.family)
            x.writeAttribute(QStringLiteral("family"), f.family);
        if (f.size != d.size)
            x.writeAttribute(QStringLiteral("size"), num(f.size));
        if (f.bold)
            x.writeAttribute(QStringLiteral("bold"), boolText(true));
        if (f.italic)
            x.writeAttribute(QStringLiteral("italic"), boolText(true));
        if (f.underline)
            x.writeAttribute(QStringLiteral("underline"), boolText(true));
        if (f.color != d.color)
            x.writeAttribute(QStringLiteral("color"), f.color.name());
        x.writeEndElement();
    }

    void frame(const FrameStyle &f)
    {
        // No element at all stands for no frame: Reader then leaves the frame of the new object as
        // it was constructed.
        if (!f.any())
            return;
        QStringList sides;
        if (f.left)
            sides << QStringLiteral("left");
        if (f.top)
            sides << QStringLiteral("top");
        if (f.right)
            sides << QStringLiteral("right");
        if (f.bottom)
            sides << QStringLiteral("bottom");
        x.writeStartElement(QStringLiteral("frame"));
        x.writeAttribute(QStringLiteral("sides"), sides.join(QLatin1Char(',')));
        if (f.width != FrameStyle().width)
            x.writeAttribute(QStringLiteral("width"), num(f.width));
        if (f.color != QColor(Qt::black))
            x.writeAttribute(QStringLiteral("color"), f.color.name());
        x.writeEndElement();
    }

    void format(const DisplayFormat &f)
    {
        if (f.isNone())
            return;
        x.writeStartElement(QStringLiteral("format"));
        x.writeAttribute(QStringLiteral("kind"),
                         f.kind == DisplayFormat::Kind::Currency ? QStringLiteral("currency") : QStringLiteral("number"));
        // The one attribute holds either a word, for decimals that follow the amount or quantity
        // setting, or a plain number of digits. Reader::format() tells them apart by testing the
        // two words first.
        switch (f.decimalsFrom) {
        case DisplayFormat::Decimals::Amount:
            x.writeAttribute(QStringLiteral("decimals"), QStringLiteral("amount"));
            break;
        case DisplayFormat::Decimals::Quantity:
            x.writeAttribute(QStringLiteral("decimals"), QStringLiteral("quantity"));
            break;
        case DisplayFormat::Decimals::Fixed:
            x.writeAttribute(QStringLiteral("decimals"), QString::number(f.decimals));
            break;
        }
        // Written even when false, because Reader::format() switches grouping on for a currency
        // before it looks at this attribute. Leaving out a false would bring the separators back
        // on the next load.
        x.writeAttribute(QStringLiteral("thousands"), boolText(f.thousands));
        if (f.kind == DisplayFormat::Kind::Currency && f.symbol != DisplayFormat().symbol)
            x.writeAttribute(QStringLiteral("symbol"), f.symbol);
        x.writeEndElement();
    }

    void geometry(const QRectF &g)
    {
        x.writeAttribute(QStringLiteral("x"), num(g.x()));
        x.writeAttribute(QStringLiteral("y"), num(g.y()));
        x.writeAttribute(QStringLiteral("width"), num(g.width()));
        x.writeAttribute(QStringLiteral("height"), num(g.height()));
    }

    // Writes one object as an element named after its kind. The static casts rely on kind()
    // matching the real class of the object. In each case common() and the other attributes come
    // first and the child elements after them; Reader::object() accepts the children in any order.
    void object(const ReportObject &o)
    {
        switch (o.kind()) {
        case ObjectKind::Text: {
            const auto &t = static_cast<const TextObject &>(o);
            x.writeStartElement(QStringLiteral("text"));
            common(o);
            const QString h = alignH(t.alignment), v = alignV(t.alignment);
            if (h != QLatin1String("left"))
                x.writeAttribute(QStringLiteral("align"), h);
            if (v != QLatin1String("center"))
                x.writeAttribute(QStringLiteral("valign"), v);
            if (t.wordWrap)
                x.writeAttribute(QStringLiteral("wrap"), boolText(true));
            if (t.background.isValid())
                x.writeAttribute(QStringLiteral("background"), t.background.name());
            font("font", t.font);
            frame(t.frame);
            format(t.format);
            // Written for an empty text too. Text goes into an element rather than an attribute,
            // since XML attribute values have their line breaks normalised to spaces when parsed
            // unescaped.
            x.writeTextElement(QStringLiteral("content"), t.text);
            x.writeEndElement();
            break;
        }
        case ObjectKind::Line: {
            const auto &l = static_cast<const LineObject &>(o);
            x.writeStartElement(QStringLiteral("line"));
            common(o);
            x.writeAttribute(QStringLiteral("lineWidth"), num(l.lineWidth));
            if (l.color != QColor(Qt::black))
                x.writeAttribute(QStringLiteral("color"), l.color.name());
            x.writeEndElement();
            break;
        }
        case ObjectKind::Rect: {
            const auto &r = static_cast<const RectObject &>(o);
            x.writeStartElement(QStringLiteral("rect"));
            common(o);
            x.writeAttribute(QStringLiteral("lineWidth"), num(r.lineWidth));
            if (r.color != QColor(Qt::black))
                x.writeAttribute(QStringLiteral("color"), r.color.name());
            if (r.fill.isValid())
                x.writeAttribute(QStringLiteral("fill"), r.fill.name());
            x.writeEndElement();
            break;
        }
        case ObjectKind::Picture: {
            const auto &p = static_cast<const PictureObject &>(o);
            x.writeStartElement(QStringLiteral("picture"));
            common(o);
            if (!p.fileName.isEmpty())
                x.writeAttribute(QStringLiteral("file"), p.fileName);
            if (!p.keepAspect)
                x.writeAttribute(QStringLiteral("keepAspect"), boolText(false));
            // The pixels are stored in the template itself as Base64 PNG, next to the file name if
            // there is one. On loading, the stored picture takes precedence and the file is not
            // opened, so a picture once read from a file stays as it was at the time of saving.
            if (!p.image.isNull()) {
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                p.image.save(&buf, "PNG");
                x.writeTextElement(QStringLiteral("image"), QString::fromLatin1(png.toBase64()));
            }
            x.writeEndElement();
            break;
        }
        case ObjectKind::Barcode: {
            const auto &b = static_cast<const BarcodeObject &>(o);
            x.writeStartElement(QStringLiteral("barcode"));
            common(o);
            x.writeAttribute(QStringLiteral("type"), QStringLiteral("code39"));
            if (!b.showText)
                x.writeAttribute(QStringLiteral("showText"), boolText(false));
            // Left out at exactly 3.0. Reader then keeps the ratio a new BarcodeObject starts
            // with, so that starting value and this constant have to stay equal.
            if (b.ratio != 3.0)
                x.writeAttribute(QStringLiteral("ratio"), num(b.ratio));
            font("font", b.font);
            x.writeTextElement(QStringLiteral("content"), b.text);
            x.writeEndElement();
            break;
        }
        case ObjectKind::Table: {
            const auto &t = static_cast<const TableObject &>(o);
            // A default table, used only to see which values differ from what Reader will start
            // with.
            const TableObject d;
            x.writeStartElement(QStringLiteral("table"));
            common(o);
            x.writeAttribute(QStringLiteral("dataset"), t.dataset);
            x.writeAttribute(QStringLiteral("headerHeight"), num(t.headerHeight));
            x.writeAttribute(QStringLiteral("rowHeight"), num(t.rowHeight));
            if (t.wordWrap)
                x.writeAttribute(QStringLiteral("wrap"), boolText(true));
            // Only the value false is written, as Reader takes a missing attribute for true.
            if (!t.gridLines)
                x.writeAttribute(QStringLiteral("gridLines"), boolText(false));
            if (t.lineWidth != d.lineWidth)
                x.writeAttribute(QStringLiteral("lineWidth"), num(t.lineWidth));
            // An invalid colour means no background. It needs the word none, because a missing
            // attribute would give the default header background on reading; Reader::color() turns
            // the word back into an invalid colour.
            if (t.headerBackground != d.headerBackground)
                x.writeAttribute(QStringLiteral("headerBackground"),
                                 t.headerBackground.isValid() ? t.headerBackground.name() : QStringLiteral("none"));
            if (!(t.headerFont == d.headerFont)) {
                // Written whole, so that a plain header font is not read back bold.
                x.writeStartElement(QStringLiteral("headerFont"));
                x.writeAttribute(QStringLiteral("family"), t.headerFont.family);
                x.writeAttribute(QStringLiteral("size"), num(t.headerFont.size));
                x.writeAttribute(QStringLiteral("bold"), boolText(t.headerFont.bold));
                if (t.headerFont.italic)
                    x.writeAttribute(QStringLiteral("italic"), boolText(true));
                if (t.headerFont.underline)
                    x.writeAttribute(QStringLiteral("underline"), boolText(true));
                if (t.headerFont.color != QColor(Qt::black))
                    x.writeAttribute(QStringLiteral("color"), t.headerFont.color.name());
                x.writeEndElement();
            }
            font("font", t.font);
            for (const TableColumn &c : t.columns) {
                x.writeStartElement(QStringLiteral("column"));
                x.writeAttribute(QStringLiteral("field"), c.field);
                // Written even when empty: Reader uses the field name as title if the attribute is
                // missing, so a column meant to have a blank heading would otherwise gain one.
                x.writeAttribute(QStringLiteral("title"), c.title);
                x.writeAttribute(QStringLiteral("width"), num(c.width));
                const QString h = alignH(c.alignment);
                if (h != QLatin1String("left"))
                    x.writeAttribute(QStringLiteral("align"), h);
                format(c.format);
                x.writeEndElement();
            }
            x.writeEndElement();
            break;
        }
        }
    }

private:
    // Writes the name and position shared by all kinds of object. It writes attributes only, so it
    // has to be called right after the object's start tag.
    void common(const ReportObject &o)
    {
        if (!o.name.isEmpty())
            x.writeAttribute(QStringLiteral("name"), o.name);
        geometry(o.geometry);
    }
    QXmlStreamWriter &x;
};

// Builds the model from the XML stream, going down from page() through band() to object() and its
// parts. Each of these methods is entered with the stream on the start tag of its element and must
// leave it on the matching end tag, by skipping, by reading the text, or by looping until no child
// is left. Otherwise the caller's loop would take the wrong element for its next child. Bad values
// do not stop the reading: fail() notes the first one and a fallback is used.
class Reader {
public:
    Reader(QXmlStreamReader &r, const QString &folder) : x(r), m_folder(folder) {}

    double number(const QXmlStreamAttributes &a, const char *name, double fallback)
    {
        const QString t = a.value(QLatin1String(name)).toString();
        if (t.isEmpty())
            return fallback;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("属性 %1 的值不是数字：%2").arg(QLatin1String(name), t));
            return fallback;
        }
        return v;
    }

    // Accepts true, 1 and yes in any letter case. Any other text that is not empty counts as
    // false, even where the fallback is true, and is not reported.
    bool flag(const QXmlStreamAttributes &a, const char *name, bool fallback)
    {
        const QString t = a.value(QLatin1String(name)).toString().toLower();
        if (t.isEmpty())
            return fallback;
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
    }

    // Tells three cases apart: a missing or unreadable colour gives the fallback, the word none
    // gives an invalid colour, meaning nothing is painted, and anything QColor understands is
    // taken as it is.
    QColor color(const QXmlStreamAttributes &a, const char *name, const QColor &fallback)
    {
        const QString t = a.value(QLatin1String(name)).toString();
        if (t.isEmpty())
            return fallback;
        if (t == QLatin1String("none"))
            return QColor();
        QColor c(t);
        return c.isValid() ? c : fallback;
    }

    // Lays the attributes found over `base`, so an element need only name what differs. The result
    // therefore depends on the caller's starting font: a missing bold attribute keeps whatever
    // weight that font has.
    ReportFont font(const ReportFont &base)
    {
        const QXmlStreamAttributes a = x.attributes();
        ReportFont f = base;
        if (a.hasAttribute(QLatin1String("family")))
            f.family = a.value(QLatin1String("family")).toString();
        // Attributes were copied before this, so they stay usable after the stream moves on below.
        f.size = number(a, "size", f.size);
        f.bold = flag(a, "bold", f.bold);
        f.italic = flag(a, "italic", f.italic);
        f.underline = flag(a, "underline", f.underline);
        f.color = color(a, "color", f.color);
        x.skipCurrentElement();
        return f;
    }

    FrameStyle frame()
    {
        const QXmlStreamAttributes a = x.attributes();
        FrameStyle f;
        // Blanks and letter case around the side names do not matter, as in "Left, top". The word
        // all sets every side, though Writer lists the sides one by one. Unknown names are
        // ignored, and an empty list gives a frame without sides.
        const QStringList sides = a.value(QLatin1String("sides")).toString().split(QLatin1Char(','));
        for (QString s : sides) {
            s = s.trimmed().toLower();
            if (s == QLatin1String("all"))
                f.setAll(true);
            else if (s == QLatin1String("left"))
                f.left = true;
            else if (s == QLatin1String("top"))
                f.top = true;
            else if (s == QLatin1String("right"))
                f.right = true;
            else if (s == QLatin1String("bottom"))
                f.bottom = true;
        }
        f.width = number(a, "width", f.width);
        f.color = color(a, "color", f.color);
        x.skipCurrentElement();
        return f;
    }

    DisplayFormat format()
    {
        const QXmlStreamAttributes a = x.attributes();
        DisplayFormat f;
        const QString k = a.value(QLatin1String("kind")).toString().toLower();
        if (k == QLatin1String("number"))
            f.kind = DisplayFormat::Kind::Number;
        else if (k == QLatin1String("currency")) {
            f.kind = DisplayFormat::Kind::Currency;
            // Grouping is the default for a currency, so this must precede the thousands
            // attribute, which can still switch it off.
            f.thousands = true;
        }
        // Anything but the two words is read as a number. An unknown word is thus reported by
        // number(), and the default number of decimals remains.
        const QString decimals = a.value(QLatin1String("decimals")).toString().trimmed().toLower();
        if (decimals == QLatin1String("amount"))
            f.decimalsFrom = DisplayFormat::Decimals::Amount;
        else if (decimals == QLatin1String("quantity"))
            f.decimalsFrom = DisplayFormat::Decimals::Quantity;
        else
            f.decimals = int(number(a, "decimals", f.decimals));
        f.thousands = flag(a, "thousands", f.thousands);
        if (a.hasAttribute(QLatin1String("symbol")))
            f.symbol = a.value(QLatin1String("symbol")).toString();
        x.skipCurrentElement();
        return f;
    }

    // Reads name and position for every kind of object. Missing coordinates and sizes become 0. It
    // only looks at the attributes and does not move the stream, so the caller can go on with the
    // children.
    void common(ReportObject &o)
    {
        const QXmlStreamAttributes a = x.attributes();
        o.name = a.value(QLatin1String("name")).toString();
        o.geometry = QRectF(number(a, "x", 0), number(a, "y", 0), number(a, "width", 0), number(a, "height", 0));
    }

    // Creates the object matching the tag, first from the attributes and then from the children it
    // knows; unknown children are skipped, so a template with additional elements can still be
    // read. An unknown tag is reported, passed over with all its content, and gives null, which
    // band() leaves out.
    std::unique_ptr<ReportObject> object()
    {
        // Copied into a QString because x.name() is only a view that loses its meaning as soon as
        // the stream reads on, while the tag is compared and reported later.
        const QString tag = x.name().toString();
        const QXmlStreamAttributes a = x.attributes();
        if (tag == QLatin1String("text")) {
            auto t = std::make_unique<TextObject>();
            common(*t);
            t->alignment = parseAlign(a.value(QLatin1String("align")).toString(),
                                      a.value(QLatin1String("valign")).toString());
            t->wordWrap = flag(a, "wrap", false);
            t->background = color(a, "background", QColor());
            while (x.readNextStartElement()) {
                // A view is enough here: it is compared before the chosen branch reads on and is
                // fetched anew for the next child.
                const QStringView n = x.name();
                if (n == QLatin1String("font"))
                    t->font = font(t->font);
                else if (n == QLatin1String("frame"))
                    t->frame = frame();
                else if (n == QLatin1String("format"))
                    t->format = format();
                else if (n == QLatin1String("content"))
                    t->text = x.readElementText();
                else
                    x.skipCurrentElement();
            }
            return t;
        }
        if (tag == QLatin1String("line")) {
            auto l = std::make_unique<LineObject>();
            common(*l);
            l->lineWidth = number(a, "lineWidth", l->lineWidth);
            l->color = color(a, "color", l->color);
            x.skipCurrentElement();
            return l;
        }
        if (tag == QLatin1String("rect")) {
            auto r = std::make_unique<RectObject>();
            common(*r);
            r->lineWidth = number(a, "lineWidth", r->lineWidth);
            r->color = color(a, "color", r->color);
            r->fill = color(a, "fill", QColor());
            x.skipCurrentElement();
            return r;
        }
        if (tag == QLatin1String("picture")) {
            auto p = std::make_unique<PictureObject>();
            common(*p);
            p->fileName = a.value(QLatin1String("file")).toString();
            p->keepAspect = flag(a, "keepAspect", true);
            while (x.readNextStartElement()) {
                if (x.name() == QLatin1String("image"))
                    p->image.loadFromData(QByteArray::fromBase64(x.readElementText().toLatin1()), "PNG");
                else
                    x.skipCurrentElement();
            }
            // Reached when the template holds no picture or its data could not be decoded. A
            // relative name is looked up from the template's folder: logo.png in D:/reports
            // becomes D:/reports/logo.png. If that fails as well, the image stays null, nothing is
            // reported, and the object keeps its file name.
            if (p->image.isNull() && !p->fileName.isEmpty()) {
                const QString path = QDir::isAbsolutePath(p->fileName) ? p->fileName
                                                                      : QDir(m_folder).filePath(p->fileName);
                p->image.load(path);
            }
            return p;
        }
        if (tag == QLatin1String("barcode")) {
            auto b = std::make_unique<BarcodeObject>();
            common(*b);
            const QString type = a.value(QLatin1String("type")).toString();
            // A missing type is accepted as Code 39. Another type is reported, but the object is
            // kept and its remaining attributes are read as usual.
            if (!type.isEmpty() && type.compare(QLatin1String("code39"), Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("不支持的条码类型：%1").arg(type));
            b->showText = flag(a, "showText", true);
            b->ratio = number(a, "ratio", b->ratio);
            while (x.readNextStartElement()) {
                if (x.name() == QLatin1String("font"))
                    b->font = font(b->font);
                else if (x.name() == QLatin1String("content"))
                    b->text = x.readElementText();
                else
                    x.skipCurrentElement();
            }
            return b;
        }
        if (tag == QLatin1String("table")) {
            auto t = std::make_unique<TableObject>();
            common(*t);
            t->dataset = a.value(QLatin1String("dataset")).toString();
            t->headerHeight = number(a, "headerHeight", t->headerHeight);
            t->rowHeight = number(a, "rowHeight", t->rowHeight);
            t->wordWrap = flag(a, "wrap", false);
            t->gridLines = flag(a, "gridLines", true);
            t->lineWidth = number(a, "lineWidth", t->lineWidth);
            // Missing means the default background of a new table; the word none clears it.
            t->headerBackground = color(a, "headerBackground", t->headerBackground);
            while (x.readNextStartElement()) {
                const QStringView n = x.name();
                if (n == QLatin1String("headerFont"))
                    t->headerFont = font(t->headerFont);
                else if (n == QLatin1String("font"))
                    t->font = font(t->font);
                else if (n == QLatin1String("column")) {
                    const QXmlStreamAttributes ca = x.attributes();
                    TableColumn c;
                    c.field = ca.value(QLatin1String("field")).toString();
                    // A missing title takes the field name, whereas a title present but empty
                    // stays empty.
                    c.title = ca.hasAttribute(QLatin1String("title")) ? ca.value(QLatin1String("title")).toString()
                                                                     : c.field;
                    c.width = number(ca, "width", 0);
                    // A column stores no vertical alignment in the template; the empty word makes
                    // parseAlign() choose centred.
                    c.alignment = parseAlign(ca.value(QLatin1String("align")).toString(), QString());
                    while (x.readNextStartElement()) {
                        if (x.name() == QLatin1String("format"))
                            c.format = format();
                        else
                            x.skipCurrentElement();
                    }
                    // Columns are appended as they occur, so their order in the template is their
                    // order in the table.
                    t->columns.append(c);
                } else
                    x.skipCurrentElement();
            }
            return t;
        }
        fail(QStringLiteral("未知的报表对象：%1").arg(tag));
        x.skipCurrentElement();
        return nullptr;
    }

    // Reads a band with its objects. An unknown type is reported and the band is treated as master
    // data, so its content is kept instead of lost.
    ReportBand band()
    {
        const QXmlStreamAttributes a = x.attributes();
        ReportBand b;
        const QString type = a.value(QLatin1String("type")).toString();
        const auto t = bandTypeFromName(type);
        if (!t)
            fail(QStringLiteral("未知的报表区域：%1").arg(type));
        b.type = t.value_or(BandType::MasterData);
        b.name = a.value(QLatin1String("name")).toString();
        b.height = number(a, "height", b.height);
        b.canGrow = flag(a, "canGrow", false);
        b.dataset = a.value(QLatin1String("dataset")).toString();
        b.condition = a.value(QLatin1String("condition")).toString();
        b.group = a.value(QLatin1String("group")).toString();
        // The number is cut to a whole one and raised to at least 1: 2.7 gives 2, and 0 or -3
        // gives 1.
        b.columns = qMax(1, int(number(a, "columns", 1)));
        b.columnWidth = number(a, "columnWidth", 0);
        while (x.readNextStartElement()) {
            // Null stands for an unknown object that object() has already skipped, so the loop can
            // simply continue with the next one.
            if (auto o = object())
                b.objects.push_back(std::move(o));
        }
        return b;
    }

    // Fills an existing page in place, so paper and margins not mentioned in the template keep the
    // values the page was created with.
    void page(ReportPage &p)
    {
        const QXmlStreamAttributes a = x.attributes();
        const QString paper = a.value(QLatin1String("paper")).toString();
        // A missing paper name is handled like Custom. If neither size is given the page keeps its
        // paper; if only one is given, the other is taken from A4, 210 mm wide or 297 mm high.
        if (paper.isEmpty() || paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
            if (a.hasAttribute(QLatin1String("width")) || a.hasAttribute(QLatin1String("height")))
                p.setCustomPaper(number(a, "width", 210), number(a, "height", 297));
        } else {
            p.setPaper(paper);
        }
        // Only landscape, in any letter case, is recognised; a missing or different word gives
        // portrait.
        p.orientation = a.value(QLatin1String("orientation")).toString().compare(QLatin1String("landscape"),
                                                                                 Qt::CaseInsensitive) == 0
                            ? Orientation::Landscape
                            : Orientation::Portrait;
        p.marginLeft = number(a, "marginLeft", p.marginLeft);
        p.marginTop = number(a, "marginTop", p.marginTop);
        p.marginRight = number(a, "marginRight", p.marginRight);
        p.marginBottom = number(a, "marginBottom", p.marginBottom);
        while (x.readNextStartElement()) {
            if (x.name() == QLatin1String("band"))
                p.bands.append(band());
            else
                x.skipCurrentElement();
        }
    }

    // Keeps only the first message, since later ones are often consequences of it. It does not
    // stop the parser; loadFromXml() picks the message up through error() at the end.
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }
    QString error() const { return m_error; }

private:
    QXmlStreamReader &x;
    // Where object() starts when it looks for a picture file with a relative name.
    QString m_folder;
    QString m_error;
};

} // namespace

// Reads the whole file and hands it to loadFromXml(). The report is cleared first, so what it held
// before is gone even when the file is missing or unreadable. The reason for a failure is left in
// m_error.
bool Report::load(const QString &path)
{
    clear();
    m_fileName = path;
    m_error.clear();
    QFile f(path);
    if (!f.exists()) {
        m_error = QStringLiteral("报表模板文件不存在：%1").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("不能读取报表模板文件：%1").arg(path);
        return false;
    }
    const bool ok = loadFromXml(f.readAll());
    m_fileName = path;
    // A template without a name of its own is called after its file, with only the last suffix
    // removed: sales.daily.fr3 gives sales.daily. This also happens after a failed parse.
    if (name.isEmpty())
        name = QFileInfo(path).completeBaseName();
    return ok;
}

// Parses into a separate Report and takes the content over only when the document was read to its
// end, so a broken file never leaves a half-filled report. The old content is cleared beforehand
// in either case. True means the XML was well formed; m_error may still hold a message about a
// value or object that was replaced or skipped.
bool Report::loadFromXml(const QByteArray &xml)
{
    clear();
    m_error.clear();
    QXmlStreamReader x(xml);
    Reader reader(x, QFileInfo(m_fileName).absolutePath());
    Report loaded;
    // Two different failures meet here: text that is not XML, for which the parser has a message,
    // and valid XML with another root element, for which it has none.
    if (!x.readNextStartElement() || x.name() != QLatin1String("report")) {
        m_error = x.hasError() ? x.errorString() : QStringLiteral("不是报表模板文件");
        return false;
    }
    loaded.name = x.attributes().value(QLatin1String("name")).toString();
    loaded.description = x.attributes().value(QLatin1String("description")).toString();
    bool havePage = false;
    while (x.readNextStartElement()) {
        if (x.name() == QLatin1String("variables")) {
            while (x.readNextStartElement()) {
                if (x.name() == QLatin1String("variable")) {
                    const QXmlStreamAttributes a = x.attributes();
                    loaded.setVariable(a.value(QLatin1String("name")).toString(),
                                       a.value(QLatin1String("value")).toString());
                }
                // Stands outside the test because both a variable just read and an unknown element
                // must be left before the loop goes on.
                x.skipCurrentElement();
            }
        } else if (x.name() == QLatin1String("page") && !havePage) {
            reader.page(loaded.page);
            havePage = true;
        } else {
            x.skipCurrentElement();
        }
    }
    // readNextStartElement() returns false both at the end of an element and on an error, so the
    // loops above end quietly in either case. Only this test tells a complete document from one
    // that broke off.
    if (x.hasError()) {
        m_error = QStringLiteral("报表模板格式错误（第 %1 行）：%2").arg(x.lineNumber()).arg(x.errorString());
        return false;
    }
    name = loaded.name;
    description = loaded.description;
    page = std::move(loaded.page);
    m_variables = loaded.m_variables;
    m_error = reader.error();
    return true;
}

// Builds the document that loadFromXml() reads: the variables if there are any, then one page with
// its bands in order. The report itself is not changed.
QByteArray Report::toXml() const
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(2);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("report"));
    x.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!name.isEmpty())
        x.writeAttribute(QStringLiteral("name"), name);
    if (!description.isEmpty())
        x.writeAttribute(QStringLiteral("description"), description);
    if (!m_variables.isEmpty()) {
        x.writeStartElement(QStringLiteral("variables"));
        for (const Variable &v : m_variables) {
            x.writeStartElement(QStringLiteral("variable"));
            x.writeAttribute(QStringLiteral("name"), v.name);
            x.writeAttribute(QStringLiteral("value"), v.value);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeStartElement(QStringLiteral("page"));
    x.writeAttribute(QStringLiteral("paper"), page.paperName);
    // A named paper is stored by its name alone; page() obtains the size from the name again. Only
    // custom paper needs its measurements in the file.
    if (page.paperName == QLatin1String("Custom")) {
        x.writeAttribute(QStringLiteral("width"), num(page.paperWidth));
        x.writeAttribute(QStringLiteral("height"), num(page.paperHeight));
    }
    x.writeAttribute(QStringLiteral("orientation"), page.orientation == Orientation::Landscape
                                                        ? QStringLiteral("landscape")
                                                        : QStringLiteral("portrait"));
    x.writeAttribute(QStringLiteral("marginLeft"), num(page.marginLeft));
    x.writeAttribute(QStringLiteral("marginTop"), num(page.marginTop));
    x.writeAttribute(QStringLiteral("marginRight"), num(page.marginRight));
    x.writeAttribute(QStringLiteral("marginBottom"), num(page.marginBottom));
    // Shares the stream with this method, so the objects land inside whichever band element is
    // open at the time.
    Writer w(x);
    for (const ReportBand &b : page.bands) {
        x.writeStartElement(QStringLiteral("band"));
        x.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        if (!b.name.isEmpty())
            x.writeAttribute(QStringLiteral("name"), b.name);
        x.writeAttribute(QStringLiteral("height"), num(b.height));
        if (b.canGrow)
            x.writeAttribute(QStringLiteral("canGrow"), boolText(true));
        if (!b.dataset.isEmpty())
            x.writeAttribute(QStringLiteral("dataset"), b.dataset);
        if (!b.condition.isEmpty())
            x.writeAttribute(QStringLiteral("condition"), b.condition);
        if (!b.group.isEmpty())
            x.writeAttribute(QStringLiteral("group"), b.group);
        // One column is what Reader assumes, so nothing is written for it, and the column width
        // goes with it. A width of 0 is left out too, as that is the value read for a missing one.
        if (b.columns > 1) {
            x.writeAttribute(QStringLiteral("columns"), QString::number(b.columns));
            if (b.columnWidth > 0)
                x.writeAttribute(QStringLiteral("columnWidth"), num(b.columnWidth));
        }
        for (const auto &o : b.objects)
            w.object(*o);
        x.writeEndElement();
    }
    x.writeEndElement();  // page
    x.writeEndElement();  // report
    x.writeEndDocument();
    return out;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed save
// leaves the existing template as it was. The report takes the new path as its file name only
// after that has succeeded.
bool Report::save(const QString &path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("不能写入报表模板文件：%1").arg(path);
        return false;
    }
    f.write(toXml());
    // An error during write() is remembered by QSaveFile and makes commit() return false, so this
    // one test covers a full disk as well.
    if (!f.commit()) {
        m_error = QStringLiteral("不能写入报表模板文件：%1").arg(path);
        return false;
    }
    m_fileName = path;
    m_error.clear();
    return true;
}

} // namespace jxc::report
