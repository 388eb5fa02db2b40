// The goods list window and goods picker.
#include "goods/FrmGoods.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "goods/FrmGoodsInput.h"
#include "import/Import.h"
#include "printing/GridPrint.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

FrmGoods::FrmGoods(Mode mode, QWidget *owner) : ListWindow(owner, mode)
{
    SetupFormCaption(this);
    setObjectName(QStringLiteral("FrmGoods"));
    setWindowTitle(mode == Mode::Maintain ? QStringLiteral("商品资料设置") : QStringLiteral("选择商品资料"));
    setTwipsSize(13515, 10065);
    setFrameCaption(QStringLiteral("产品信息列表"));
    const QStringList h = goodsListHeadings();
    setColumns({{h[0], 7.25},
                {h[1], 22.87},
                {h[2]},
                {h[3], 7.75},
                {h[4], 8.75},
                {h[5], 7.0},
                {h[6], 0, CellType::Money},
                {h[7], 7.12, CellType::Money},
                {h[8], 17.25}});
    setToolbar(masterDataToolbar(QStringLiteral("商品"), QStringLiteral("选定商品")));
    enablePicking(PickKeys::EnterInPickMode);
    // Adding, changing, deleting and importing are "基本资料" work, also in the picker.
    requireRightToMaintain(5);
    setExportEmptyMessage(QStringLiteral("没有可导出的商品信息！"));
    setPrintAction([this] { printGrid(this, grid(), 7); });
    setImportAction([this] { runImport(this, ImportKind::Goods); });
    setGuideLines({QStringLiteral("　　第一、使用系统时如保存有商品信息的电子表格，为提高效率可将已有的商品信息按数据导入的要求导入！"),
                   QStringLiteral("　　第二、在添加商品信息时带*号的为必填项，输入商品名称后系统自动取其每个汉字的头一个拼音作为助记码。"
                                  "添加商品类别、产地、计量单位直接点击旁边的设置然后增加即可！")});

    m_conditions = new QComboBox(this);
    m_conditions->setObjectName(QStringLiteral("CmbConditions"));
    for (const GoodsFilter &f : goodsFilters())
        m_conditions->addItem(f.entry);
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("TxtConditions"));
    m_filterText->setFixedWidth(twipsToPx(10455));
    QHBoxLayout *bar = filterBar();
    bar->addWidget(m_conditions);
    bar->addWidget(m_filterText);
    bar->addStretch(1);

    loadList();

    connect(m_conditions, &QComboBox::textActivated, this, &FrmGoods::conditionChosen);
    connect(m_filterText, &QLineEdit::textChanged, this, &FrmGoods::runFilter);
    m_conditions->setCurrentIndex(0);
    conditionChosen(m_conditions->currentText());
}

QStringList FrmGoods::rowCells(const GoodsRecord &g)
{
    auto price = [](Money m) { return m.isZero() ? QString() : m.format(); };
    return {g.code, g.name, g.mnemonic, g.type, g.address, g.unit, price(g.inPrice), price(g.outPrice), g.remark};
}

namespace {
QVector<QStringList> cellsOf(const QVector<GoodsRecord> &records)
{
    QVector<QStringList> rows;
    rows.reserve(records.size());
    for (const GoodsRecord &g : records)
        rows << FrmGoods::rowCells(g);
    return rows;
}
} // namespace

QVector<QStringList> FrmGoods::listRows()
{
    m_unfiltered.reset(); // the goods may have changed
    return cellsOf(listGoods(dataDb()));
}

void FrmGoods::openEntry(bool addMode, const QStringList &values)
{
    FrmGoodsInput entry(values, addMode, this);
    connect(&entry, &FrmGoodsInput::goodsAdded, this, [this](const QStringList &cells) { writeSavedRow(cells, true); });
    connect(&entry, &FrmGoodsInput::goodsModified, this,
            [this](const QStringList &cells) { writeSavedRow(cells, false); });
    entry.exec();
}

QString FrmGoods::deleteQuestion(const QString &, const QString &name) const
{
    return QStringLiteral("是否要永久删除商品名称为：") + name + QStringLiteral("的商品信息记录!");
}

std::optional<QString> FrmGoods::deleteRefusal(const QString &code, const QString &name)
{
    // Only document lines protect goods; settlement lines keep their copies.
    if (goodsInUse(dataDb(), code))
        return QStringLiteral("商品名称为：") + name + QStringLiteral("的商品已发生业务,不能删除！");
    return std::nullopt;
}

void FrmGoods::deleteRecord(const QString &code)
{
    if (deleteGoods(dataDb(), code) == 0)
        throw SqlError(QStringLiteral("商品资料中已没有编码为") + code + QStringLiteral("的商品。"));
}

std::optional<GoodsPick> FrmGoods::pick() const
{
    if (!pickedRow())
        return std::nullopt;
    const QStringList &r = *pickedRow();
    return GoodsPick{r.value(0), r.value(1), r.value(3), r.value(4), r.value(5)};
}

void FrmGoods::conditionChosen(const QString &text)
{
    const QString column = goodsFilterColumn(text);
    if (!column.isEmpty())
        m_filterColumn = column;
}

void FrmGoods::runFilter()
{
    const QString text = m_filterText->text().trimmed();
    applyFilter(
        [&] {
            // Emptying the filter brings back rows that were read already.
            if (text.isEmpty()) {
                if (!m_unfiltered)
                    m_unfiltered = cellsOf(filterGoods(dataDb(), m_filterColumn, text));
                return *m_unfiltered;
            }
            return cellsOf(filterGoods(dataDb(), m_filterColumn, text));
        },
        QStringLiteral("没有符合条件的商品信息，请重新输入过滤条件！"));
}

void openGoodsList(QWidget *owner)
{
    FrmGoods list(FrmGoods::Mode::Maintain, owner);
    list.exec();
}

std::optional<GoodsPick> pickGoods(QWidget *owner)
{
    FrmGoods list(FrmGoods::Mode::Pick, owner);
    list.exec();
    return list.pick();
}
