// The database-maintenance window.
#include "app/frmDB.h"
#include "app/FrmBackUp.h"
#include "app/FrmFindBackFile.h"
#include "app/services/BackupService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "core/Books.h"
#include "widgets/DateBox.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kDarkBlue(0, 0, 128);

QPushButton *bigButton(const QString &caption, const char *name, const QColor &back, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(theme::songFont(parent->font(), 12, true));
    QPalette p = b->palette();
    p.setColor(QPalette::Button, back);
    b->setPalette(p);
    b->setAutoDefault(false);
    b->setMinimumHeight(twipsToPx(495));
    return b;
}

void paintPendingEvents() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

frmDB::frmDB(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDB"));
    setWindowTitle(QStringLiteral("数据库维护"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);

    m_save = bigButton(QStringLiteral("数据备份"), "cmdSave", QColor(192, 255, 192), this);
    m_cover = bigButton(QStringLiteral("数据恢复"), "cmdCover", QColor(255, 255, 192), this);

    auto *frame = new QGroupBox(QStringLiteral("数据整理(为了安全，整理之前请先备份数据)"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    QPalette fp = frame->palette();
    fp.setColor(QPalette::Window, theme::kGrey);
    frame->setPalette(fp);
    auto *hint = new QLabel(QStringLiteral("清除指定日期之前已经结帐的所有数据"), frame);
    hint->setObjectName(QStringLiteral("Label1"));
    QPalette hp = hint->palette();
    hp.setColor(QPalette::WindowText, kDarkBlue);
    hint->setPalette(hp);
    auto *dateLabel = new QLabel(QStringLiteral("日期"), frame);
    dateLabel->setObjectName(QStringLiteral("Label2"));
    m_beginDate = new DateBox(frame);
    m_beginDate->setObjectName(QStringLiteral("BeginDate"));
    m_beginDate->setDate(QDate(QDate::currentDate().year(), 1, 1));
    m_clear = bigButton(QStringLiteral("数据整理"), "cmdClear", QColor(255, 224, 192), frame);
    auto *fl = new QGridLayout(frame);
    fl->addWidget(hint, 0, 0, 1, 3);
    fl->addWidget(dateLabel, 1, 0);
    fl->addWidget(m_beginDate, 1, 1);
    fl->addWidget(m_clear, 1, 2);
    fl->setColumnStretch(1, 1);
    theme::boldFrameCaption(frame);
    m_clear->setFont(theme::songFont(font(), 12, true));

    m_exit = bigButton(QStringLiteral("返  回"), "cmdExit", QColor(255, 224, 192), this);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("labState"));
    QPalette sp = m_state->palette();
    sp.setColor(QPalette::WindowText, kDarkBlue);
    m_state->setPalette(sp);
    m_state->hide();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressRestore"));
    m_progress->setRange(0, 100);
    m_progress->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(m_save);
    top->addWidget(m_cover);
    m_exit->setMinimumWidth(twipsToPx(1800));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_state, 0);
    bottom->addWidget(m_progress, 1);
    bottom->addStretch(0);
    bottom->addWidget(m_exit, 0, Qt::AlignRight);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(frame);
    lay->addLayout(bottom);

    connect(m_save, &QPushButton::clicked, this, &frmDB::backUp);
    connect(m_cover, &QPushButton::clicked, this, &frmDB::restore);
    connect(m_clear, &QPushButton::clicked, this, &frmDB::cleanUp);
    connect(m_exit, &QPushButton::clicked, this, &frmDB::reject);
    // "数据备份" answers Enter, but for Enter in the date box, which only finishes the
    // date; Escape closes nothing.
    setWindowKeys(this, m_save);

    setFixedSize(outerSizeFor(this, QSize(twipsToPx(6000), twipsToPx(3900))));
    centreOnScreen(this);
}

frmDB::~frmDB() = default;

void frmDB::setButtonsEnabled(bool on)
{
    for (QPushButton *b : {m_save, m_cover, m_clear, m_exit})
        b->setEnabled(on);
    m_beginDate->setEnabled(on);
}

void frmDB::backUp()
{
    try {
        backup::prepareBackupFolder();
    } catch (const SqlError &e) {
        prompts().error(QStringLiteral("备份出错\n") + e.message());
        return;
    }
    FrmBackUp w;
    w.exec();
}

void frmDB::restore()
{
    if (!m_finder)
        m_finder = std::make_unique<FrmFindBackFile>();
    const bool chosen = m_finder->exec() == QDialog::Accepted;
    const QString file = m_finder->file().trimmed();
    if (!chosen)
        m_finder.reset(); // "退  出" or the close box: the next restore starts afresh
    if (file.isEmpty())
        return;

    // The progress text is painted; no user input is taken until the books are open again.
    m_restoring = true;
    setButtonsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state->setText(QStringLiteral("正在恢复，请等待。。。"));
    m_state->show();
    m_progress->show();
    m_progress->setValue(0);
    paintPendingEvents();
    QString failure;
    backup::Restored restored;
    try {
        // The check of the chosen file takes seconds on large books: the bar moves
        // all through it.
        restored = backup::restoreOpenSet(file, [this](int percent) {
            m_progress->setValue(percent);
            paintPendingEvents();
        });
    } catch (const SqlError &e) {
        failure = e.message();
    }
    m_state->hide();
    m_progress->hide();
    paintPendingEvents();
    QApplication::restoreOverrideCursor();
    setButtonsEnabled(true);
    m_restoring = false;
    if (!failure.isEmpty()) {
        prompts().error(QStringLiteral("恢复出错\n") + failure);
        return;
    }
    prompts().info(QStringLiteral("数据恢复完成！\n恢复前的帐套保存在“%1”。").arg(QDir::toNativeSeparators(restored.safetyCopy)));
    // Documents whose lines do not add up to their amount, as earlier builds saved
    // some: every one named, to be opened and saved again.
    if (const QString uneven = backup::unevenDocumentsMessage(restored.unevenDocuments); !uneven.isEmpty())
        prompts().info(uneven);
    accept();
}

void frmDB::cleanUp()
{
    // The clean-up date is the one the user typed whole.
    if (!finishDateTyping(this))
        return;
    paintPendingEvents();
    const QDate before = m_beginDate->date();
    if (prompts().message(QStringLiteral("请确认"),
                          QStringLiteral("数据清理将删除所有指定日期前的已结帐信息资料，为了数据安全强烈建议请执行此操作之前"
                                         "备份您的数据。确定要进行数据清理吗？\n指定日期：%1")
                              .arg(before.toString(QStringLiteral("yyyy-MM-dd"))),
                          PromptIcon::Information, PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    // One transaction; on large books it takes a few seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    paintPendingEvents();
    QString failure;
    try {
        books::cleanUp(dataDb(), before);
    } catch (const SqlError &e) {
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        prompts().message(QStringLiteral("整理错误"), failure, PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    paintPendingEvents();
    prompts().info(QStringLiteral("数据库整理完成！"));
}

void frmDB::reject()
{
    // The close box does nothing while a restore runs.
    if (m_restoring)
        return;
    QDialog::reject();
}
