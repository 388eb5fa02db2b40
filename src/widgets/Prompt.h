#pragma once
#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

enum class PromptIcon { None, Information, Question, Warning, Critical };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// All message boxes and file dialogs of the program go through one service, so
// that tests can replace it with a scripted double.
class PromptService {
public:
    virtual ~PromptService() = default;

    virtual PromptAnswer message(const QString &title, const QString &text, PromptIcon icon,
                                 PromptButtons buttons) = 0;
    // filter in the form "电子表格(*.xls)|*.xls"; nothing when cancelled.
    virtual std::optional<QString> openFile(const QString &title, const QString &filter,
                                            const QString &startPath = QString()) = 0;
    virtual std::optional<QString> saveFile(const QString &title, const QString &filter,
                                            const QString &startPath = QString()) = 0;
    virtual std::optional<QString> openFolder(const QString &title, const QString &startPath = QString()) = 0;
    // one line of text; nothing when cancelled
    virtual std::optional<QString> inputText(const QString &title, const QString &label,
                                             const QString &initial = QString()) = 0;

    // "Qrx软件提示" with the information icon.
    void info(const QString &text) { message(kInfoTitle, text, PromptIcon::Information, PromptButtons::Ok); }
    // An error's description under "错误提示" with the information icon.
    void error(const QString &text) { message(kErrorTitle, text, PromptIcon::Information, PromptButtons::Ok); }
    // A Yes/No question; true for Yes.
    bool yesNo(const QString &title, const QString &text)
    {
        return message(title, text, PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
    }

    static inline const QString kInfoTitle = QStringLiteral("Qrx软件提示");
    static inline const QString kErrorTitle = QStringLiteral("错误提示");
};

PromptService &prompts();
// Installs a service (tests install their scripted double); nullptr restores the real one.
// The caller keeps ownership.
void setPrompts(PromptService *service);

// The real service: Qt message boxes and file dialogs with Chinese button texts.
class QtPromptService : public PromptService {
public:
    PromptAnswer message(const QString &title, const QString &text, PromptIcon icon, PromptButtons buttons) override;
    std::optional<QString> openFile(const QString &title, const QString &filter, const QString &startPath) override;
    std::optional<QString> saveFile(const QString &title, const QString &filter, const QString &startPath) override;
    std::optional<QString> openFolder(const QString &title, const QString &startPath) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) override;
};

class QMessageBox;
// Makes a message box at least as wide as its whole title needs.
void widenForTitle(QMessageBox *box);

// Converts "描述(*.xls)|*.xls|..." into Qt's "描述 (*.xls);;..." form.
QString toQtFilter(const QString &filter);

// Runs fn; a database failure it throws is shown under "错误提示". True when fn
// finished without one.
template <class Fn>
bool showingErrors(Fn &&fn)
{
    try {
        fn();
        return true;
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return false;
    }
}
