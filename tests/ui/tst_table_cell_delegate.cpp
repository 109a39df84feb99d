/*
 * Renders one table view with Qt's stock delegate and again with TableCellDelegate, then looks for
 * the first pixel that differs. The _data() functions spread the cases over styles, modes and cell
 * looks; the test slots build a model and a Table, bring the view into the wanted state and pass
 * it to compareWithStock(). View, model and selection stay as they are between the two paints, so
 * a difference can only come from the delegate. The last test asks directly which styles allow the
 * fast drawing.
 */
#include "DataModel.h"
#include "ModelFixtures.h"
#include "ModelSet.h"
#include "TableCellDelegate.h"

#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <memory>

// The tables' delegate must paint what the stock delegate paints, pixel for pixel: each
// case renders one table twice, once with each, and compares the two images.
class TestTableCellDelegate : public QObject
{
    Q_OBJECT
private slots:
    void modeTables_data();
    void modeTables();
    void cellLooks_data();
    void cellLooks();
    void repeatedTextsKeepTheirLooks();
    void shortRoadOnlyForCommonStyles();
};

namespace {

// Names for QStyleFactory. The cases run under both, and the last test expects the delegate to
// accept both as drawing items the common way.
const char *const kStyles[] = {"Fusion", "Windows"};

// A view as the window sets its tables up: whole rows selected, centred titles, the row
// header shown.
struct Table
{
    // The widget does not take ownership of a style set on it, so the style is held by this
    // struct. It is set first, because the sizes that follow depend on it.
    Table(QAbstractItemModel *model, const QString &styleName, QSize size)
        : style(QStyleFactory::create(styleName))
    {
        view.setStyle(style.get());
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        view.setModel(model);
        view.resize(size);
    }

    // The view painted with the given delegate.
    QImage paintedWith(QAbstractItemDelegate *delegate)
    {
        // The view does not own the delegate either; the caller keeps it alive while the view
        // paints. Grabbing works on a view that was never shown, and the fixed format makes the
        // pixel values of two grabs comparable.
        view.setItemDelegate(delegate);
        return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Declared before the view so that it is destroyed after it: members go in reverse order, and
    // the view must not outlive the style it uses.
    std::unique_ptr<QStyle> style;
    QTableView view;
};

// Both images saved for a look, and the first pixel that differs, if any.
QString difference(const QImage &stock, const QImage &ours, const QString &name)
{
    // Compared first, since the loops take their bounds from one image and read the same positions
    // in the other.
    if (stock.size() != ours.size())
        return QStringLiteral("sizes differ");
    // Goes row by row from the top and stops at the first mismatch. The images are written only
    // then, so a passing run leaves no files.
    for (int y = 0; y < stock.height(); ++y) {
        for (int x = 0; x < stock.width(); ++x) {
            if (stock.pixel(x, y) == ours.pixel(x, y))
                continue;
            QString file = name;
            // Data tags hold spaces and may hold other signs unfit for file names. Each run of
            // them becomes one hyphen: "Fusion left top" is saved as
            // cells-Fusion-left-top-stock.png and cells-Fusion-left-top-ours.png.
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            const QString base = QDir::temp().filePath(QStringLiteral("cells-") + file);
            stock.save(base + QStringLiteral("-stock.png"));
            ours.save(base + QStringLiteral("-ours.png"));
            // Colours are printed in hexadecimal with alpha first, so opaque red reads ffff0000.
            return QStringLiteral("first difference at (%1, %2): %3 against %4; saved as %5-*.png")
                .arg(x)
                .arg(y)
                .arg(stock.pixel(x, y), 8, 16)
                .arg(ours.pixel(x, y), 8, 16)
                .arg(base);
        }
    }
    // An empty text means the images are equal; compareWithStock() relies on this.
    return QString();
}

// Without a kept delegate a new one is used, which has nothing left over from earlier paints. Pass
// one to test what it carries from paint to paint. A failed check returns from this helper only,
// and the calling test goes on.
void compareWithStock(Table &table, const QString &name, TableCellDelegate *kept = nullptr)
{
    QStyledItemDelegate stock;
    TableCellDelegate fresh;
    const QImage stockImage = table.paintedWith(&stock);
    const QImage ourImage = table.paintedWith(kept ? kept : &fresh);
    QVERIFY(!stockImage.isNull());
    const QString diff = difference(stockImage, ourImage, name);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

} // namespace

void TestTableCellDelegate::modeTables_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("style");
    for (const char *style : kStyles) {
        // Each mode is crossed with the live and the stored model, as the two come from different
        // calls of ModelSet. The mode travels as an int, so the column needs no registered enum
        // type.
        for (DMMData::DataMode mode : fixtures::kModes) {
            for (bool stored : {false, true}) {
                QTest::addRow("%s %s %s", style, qPrintable(DMMData::modeText(mode)),
                              stored ? "stored" : "live")
                    << int(mode) << stored << QString::fromLatin1(style);
            }
        }
    }
}

// Every column of every mode, a selected row among them and row numbers past a thousand
// (the locale may group their digits). Each column just as wide as its widest text: the
// tightest fit that is still drawn whole.
void TestTableCellDelegate::modeTables()
{
    QFETCH(int, mode);
    QFETCH(bool, stored);
    QFETCH(QString, style);

    ModelSet models;
    const auto dataMode = DMMData::DataMode(mode);
    DataModel *model = stored ? models.stored(dataMode) : models.live(dataMode);
    // With 1003 rows the last index is 1002. Scrolled to the bottom, the short view shows only the
    // last few rows, and the selected row 1000 is the third from the end.
    for (int i = 0; i < 1003; ++i)
        model->addData(fixtures::makeRecord(dataMode));

    Table table(model, style, {1100, 190});
    table.view.resizeColumnsToContents();
    table.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    // Scrolling waits until the window is exposed, because what counts as the bottom depends on
    // the final size of the view.
    table.view.scrollToBottom();
    table.view.selectRow(1000);
    compareWithStock(table, QTest::currentDataTag());
}

void TestTableCellDelegate::cellLooks_data()
{
    QTest::addColumn<QString>("style");
    // The map holds only what differs from a plain cell; cellLooks() reads the keys, so a new key
    // has no effect until it is handled there. Some keys shape the item, others such as rowHeight,
    // rtl or disabled shape the whole view.
    QTest::addColumn<QVariantMap>("roles");
    QTest::addColumn<bool>("selected");

    const QString wide = QStringLiteral("a text far wider than the column that has to hold it");
    struct Look
    {
        const char *name;
        QVariantMap roles;
        bool selected;
    };
    // Several looks come with and without selection, since a selected row changes the background
    // and text colour that the delegate has to match. The row heights are picked so that wrapped
    // lines fit in some cases and are cut in others.
    const QList<Look> looks = {
        {"centred", {{"text", "0.52 Ω"}, {"align", int(Qt::AlignCenter)}}, false},
        {"centred selected", {{"text", "0.52 Ω"}, {"align", int(Qt::AlignCenter)}}, true},
        {"left top", {{"text", "12.3"}, {"align", int(Qt::AlignLeft | Qt::AlignTop)}}, false},
        {"right bottom", {{"text", "12.3"}, {"align", int(Qt::AlignRight | Qt::AlignBottom)}},
         false},
        {"no alignment", {{"text", "12.3"}}, false},
        {"number", {{"number", 1234567}}, false},
        {"empty", {{"text", ""}}, true},
        {"bold", {{"text", "GΩ"}, {"bold", true}}, false},
        {"coloured", {{"text", "FAIL"}, {"foreground", QColor(Qt::red)}}, true},
        {"background", {{"text", "PASS"}, {"background", QColor(Qt::yellow)}}, false},
        {"background selected", {{"text", "PASS"}, {"background", QColor(Qt::yellow)}}, true},
        {"elided", {{"text", wide}}, false},
        {"elided selected", {{"text", wide}}, true},
        {"one long word", {{"text", QStringLiteral("0123456789").repeated(6)}}, false},
        {"elided in the middle", {{"text", wide}, {"elideMode", int(Qt::ElideMiddle)}}, false},
        {"elided unwrapped", {{"text", wide}, {"noWrap", true}}, false},
        {"wrapped in tall rows", {{"text", wide}, {"rowHeight", 58}}, true},
        {"wrapped half a line short", {{"text", wide}, {"rowHeight", 44}}, false},
        {"top-aligned lines half a line short",
         {{"text", wide}, {"rowHeight", 49}, {"align", int(Qt::AlignLeft | Qt::AlignTop)}},
         false},
        {"bottom-aligned lines taller than the row",
         {{"text", wide}, {"align", int(Qt::AlignLeft | Qt::AlignBottom)}},
         true},
        {"two lines", {{"text", QStringLiteral("one\x2028two")}}, false},
        {"two lines tall", {{"text", QStringLiteral("one\x2028two")}, {"rowHeight", 58}}, true},
        {"newline", {{"text", QStringLiteral("one\ntwo")}, {"rowHeight", 58}}, false},
        {"icon", {{"text", "IR"}, {"icon", true}}, false},
        {"check box", {{"text", "IR"}, {"check", true}}, false},
        {"right to left", {{"text", "12.3 V"}, {"rtl", true}, {"align", int(Qt::AlignLeft)}},
         false},
        {"disabled", {{"text", "12.3 V"}, {"disabled", true}}, true},
        {"focused", {{"text", "12.3 V"}, {"focus", true}}, false},
        {"focused selected", {{"text", "12.3 V"}, {"focus", true}}, true},
    };
    for (const char *style : kStyles) {
        for (const Look &look : looks)
            QTest::addRow("%s %s", style, look.name)
                << QString::fromLatin1(style) << look.roles << look.selected;
    }
}

// What the window's models do not use today but a cell may carry: the short road must
// either draw it the same or leave it to the stock delegate.
void TestTableCellDelegate::cellLooks()
{
    QFETCH(QString, style);
    QFETCH(QVariantMap, roles);
    QFETCH(bool, selected);

    // Every cell gets the same item; the columns differ in width, so one look is drawn with little
    // and with ample room in the same picture.
    QStandardItemModel model(3, 3);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto *item = new QStandardItem;
            // A number is stored as a number, which leaves its formatting for display to the
            // delegate. setText() would store a finished string and skip that step.
            if (roles.contains(QStringLiteral("number")))
                item->setData(roles.value(QStringLiteral("number")), Qt::DisplayRole);
            else
                item->setText(roles.value(QStringLiteral("text")).toString());
            // Set only if the look names it, so "no alignment" leaves the role empty and the
            // delegate's default is tested. Flags such as bold need no such check, because a
            // missing key reads as false.
            if (roles.contains(QStringLiteral("align")))
                item->setTextAlignment(Qt::Alignment(roles.value(QStringLiteral("align")).toInt()));
            if (roles.value(QStringLiteral("bold")).toBool()) {
                QFont font;
                font.setBold(true);
                item->setFont(font);
            }
            if (roles.contains(QStringLiteral("foreground")))
                item->setForeground(roles.value(QStringLiteral("foreground")).value<QColor>());
            if (roles.contains(QStringLiteral("background")))
                item->setBackground(roles.value(QStringLiteral("background")).value<QColor>());
            if (roles.value(QStringLiteral("icon")).toBool()) {
                QPixmap pixmap(12, 12);
                pixmap.fill(Qt::blue);
                item->setIcon(QIcon(pixmap));
            }
            if (roles.value(QStringLiteral("check")).toBool()) {
                item->setCheckable(true);
                item->setCheckState(Qt::Checked);
            }
            // The model takes ownership of the item, so it is not deleted here.
            model.setItem(row, column, item);
        }
    }

    Table table(&model, style, {420, 220});
    // At 50 pixels the long text has hardly any room, at 160 it can hold several words; wrapping
    // and eliding come out differently in each column.
    table.view.setColumnWidth(0, 50);
    table.view.setColumnWidth(1, 160);
    table.view.setColumnWidth(2, 100);
    if (roles.contains(QStringLiteral("rowHeight")))
        table.view.verticalHeader()->setDefaultSectionSize(roles.value(QStringLiteral("rowHeight")).toInt());
    if (roles.contains(QStringLiteral("elideMode")))
        table.view.setTextElideMode(Qt::TextElideMode(roles.value(QStringLiteral("elideMode")).toInt()));
    if (roles.value(QStringLiteral("noWrap")).toBool())
        table.view.setWordWrap(false);
    if (roles.value(QStringLiteral("rtl")).toBool())
        table.view.setLayoutDirection(Qt::RightToLeft);
    if (roles.value(QStringLiteral("disabled")).toBool())
        table.view.setEnabled(false);
    // Only the middle row is selected, which puts selected and plain cells side by side in one
    // image.
    if (selected)
        table.view.selectRow(1);
    // Keyboard focus needs a shown and active window, so only these looks open one; the others are
    // grabbed unseen.
    if (roles.value(QStringLiteral("focus")).toBool()) {
        table.view.show();
        table.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&table.view));
        table.view.setFocus();
        // Makes the middle cell current without selecting it. A selecting call would turn
        // "focused" into the same picture as "focused selected".
        table.view.selectionModel()->setCurrentIndex(model.index(1, 1),
                                                     QItemSelectionModel::NoUpdate);
        QTRY_VERIFY(table.view.hasFocus());
    }
    compareWithStock(table, QTest::currentDataTag());
}

// A text that repeats the cell above it is drawn from that cell's layout only when it
// would be laid out the same: same font, alignment and size.
void TestTableCellDelegate::repeatedTextsKeepTheirLooks()
{
    // Starts with the same text in all ten cells, so that each one below the first row could reuse
    // the layout above it. The changes that follow each break that in one way: font, alignment,
    // text and, for the last row, height.
    QStandardItemModel model(5, 2);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 2; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("500 V")));
    }
    QFont bold;
    bold.setBold(true);
    model.item(1, 0)->setFont(bold);
    model.item(2, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.item(3, 1)->setText(QStringLiteral("498 V"));

    Table table(&model, QStringLiteral("Fusion"), {300, 260});
    table.view.setRowHeight(4, 50);
    // One delegate serves both comparisons, so that any layout it keeps from the first paint is
    // still there when the texts have changed.
    TableCellDelegate ours;
    compareWithStock(table, QStringLiteral("repeated"), &ours);

    // Texts changed between two paints by the same delegate.
    model.item(0, 0)->setText(QStringLiteral("1000 V"));
    // This cell lies in the tall row and the other changed one at the top of the table. A layout
    // reused from the first paint would show the old "500 V" in either place.
    model.item(4, 1)->setText(QStringLiteral("250 V"));
    compareWithStock(table, QStringLiteral("repeated-changed"), &ours);
}

void TestTableCellDelegate::shortRoadOnlyForCommonStyles()
{
    for (const char *name : kStyles) {
        // The factory hands over a new style that the caller must delete, hence the unique_ptr.
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(name)));
        QVERIFY2(TableCellDelegate::drawsItemsAsCommonStyle(style.get()), name);
    }
    // A proxy may draw items its own way, and a style sheet does.
    QProxyStyle proxy(QStyleFactory::create(QStringLiteral("Fusion")));
    // This proxy overrides nothing and would draw exactly like Fusion, yet it is refused: the
    // answer depends on the kind of style, not on what it happens to draw.
    QVERIFY(!TableCellDelegate::drawsItemsAsCommonStyle(&proxy));
    QTableView sheeted;
    sheeted.setStyleSheet(QStringLiteral("QTableView::item { padding: 4px; }"));
    // Polishing makes sure the style sheet has taken effect on this view, which is never shown,
    // before its style is asked for.
    sheeted.ensurePolished();
    QVERIFY(!TableCellDelegate::drawsItemsAsCommonStyle(sheeted.style()));
}

QTEST_MAIN(TestTableCellDelegate)
#include "tst_table_cell_delegate.moc"
