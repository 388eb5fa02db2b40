#include "goods/FrmGoods.h"
#include "core/AppState.h"
#include "goods/FrmGoodsInput.h"
#include "goods/services/GoodsService.h"
#include "widgets/Prompt.h"
#include "widgets/Geometry.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

FrmGoods::FrmGoods(Mode mode, QWidget *owner) : ListWindow(owner), m_mode(mode)
{
    setObjectName(QStringLiteral("FrmGoods"));
    setWindowTitle(mode == Mode::Maintain ? QStringLiteral("商品资料设置") : QStringLiteral("选择商品资料"));
    setTwipsSize(13515, 10065);
    setFrameCaption(QStringLiteral("产品信息列表"));
    setColumns({{QStringLiteral("商品编码"), 7.25},
                {QStringLiteral("商品名称"), 22.87},
                {QStringLiteral("助记符")},
                {QStringLiteral("商品类别"), 7.75},
                {QStringLiteral("商品产地"), 8.75},
                {QStringLiteral("计量单位"), 7.0},
                {QStringLiteral("参考进价"), 0, CellType::Money},
                {QStringLiteral("参考销价"), 7.12, CellType::Money},
                {QStringLiteral("商品备注"), 17.25}});
    using A = Action;
    setToolbar({{A::Pick, QStringLiteral("选定商品"), {}},
                {A::Add, QStringLiteral("增加商品"), {}},
                {A::Modify, QStringLiteral("修改商品"), {}},
                {A::Delete, QStringLiteral("删除商品"), {}},
                {A::Print, QStringLiteral("打印商品"), {}},
                {A::Separator, {}, {}},
                {A::Export, QStringLiteral("数据导出"), {}},
                {A::Import, QStringLiteral("数据导入"), {}},
                {A::Separator, {}, {}},
                {A::Guide, QStringLiteral("操作指南"), {}},
                {A::Separator, {}, {}},
                {A::Exit, QStringLiteral("退出"), {}}});
    button(1)->setVisible(mode == Mode::Pick);
    setExportEmptyMessage(QStringLiteral("没有可导出的商品信息！"));
    setPrintSource(7);
    setImportKind(ImportKind::Goods);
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

ListWindow::ListQuery FrmGoods::listQuery() const
{
    const GoodsQuery q = goodsListQuery();
    return {q.sql, q.binds};
}

QStringList FrmGoods::rowTexts(const QSqlQuery &query) const { return goodsRowTexts(query); }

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

void FrmGoods::pickRow(int row)
{
    SheetGrid *g = grid();
    if (row < 1 || row > g->GetDataRowCount()) {
        prompts().info(QStringLiteral("请选择数据！"));
        return;
    }
    m_pick = GoodsPick{g->GetText(1, row), g->GetText(2, row), g->GetText(4, row), g->GetText(5, row),
                       g->GetText(6, row)};
    accept();
}

void FrmGoods::pickActiveRow() { pickRow(grid()->GetCurrentRow()); }

void FrmGoods::onGridDoubleClicked(int, int row)
{
    if (row < 1 || row > grid()->GetDataRowCount()) {
        prompts().info(QStringLiteral("请选择数据！"));
        return;
    }
    if (m_mode == Mode::Maintain)
        modifyRecord();
    else
        pickRow(row);
}

void FrmGoods::onGridKeyPressed(int key)
{
    // Enter on a row picks it; the maintained list has nobody to hand a pick to.
    if (m_mode == Mode::Pick && (key == Qt::Key_Return || key == Qt::Key_Enter))
        pickActiveRow();
}

void FrmGoods::conditionChosen(const QString &text)
{
    const QString column = goodsFilterColumn(text);
    if (!column.isEmpty())
        m_filterColumn = column;
}

void FrmGoods::runFilter()
{
    const GoodsQuery q = goodsFilterQuery(m_filterColumn, m_filterText->text().trimmed());
    applyFilter({q.sql, q.binds}, QStringLiteral("没有符合条件的商品信息，请重新输入过滤条件！"));
}
