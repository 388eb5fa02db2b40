#pragma once
#include "widgets/Prompt.h"

#include <QList>
#include <deque>

// A prompt service for tests and tools: records every prompt and answers from a
// script. An unscripted message is answered with its default (Ok, No or Cancel);
// an unscripted file or text dialog is cancelled.
class ScriptedPrompts : public PromptService {
public:
    struct Shown {
        enum Kind { Message, OpenFile, SaveFile, OpenFolder, Input } kind;
        QString title;
        QString text;
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::Ok;
        QString initial; // default text of an input box
    };

    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    // Answers for the next questions, in order.
    void answer(PromptAnswer a) { m_answers.push_back(a); }
    // Results of the next file, folder or text dialogs, in order; nullopt = cancelled.
    void file(std::optional<QString> path) { m_files.push_back(std::move(path)); }
    void text(std::optional<QString> t) { m_texts.push_back(std::move(t)); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList messages() const;       // texts of the message boxes shown, in order
    QString lastMessage() const;        // text of the last message box, empty when none
    QString lastTitle() const;
    bool wasShown(const QString &text) const { return messages().contains(text); }
    void clear() { m_shown.clear(); m_answers.clear(); m_files.clear(); m_texts.clear(); }
    int pendingAnswers() const { return int(m_answers.size() + m_files.size() + m_texts.size()); }

    PromptAnswer message(const QString &title, const QString &text, PromptIcon icon, PromptButtons buttons) override;
    std::optional<QString> openFile(const QString &title, const QString &filter, const QString &startPath) override;
    std::optional<QString> saveFile(const QString &title, const QString &filter, const QString &startPath) override;
    std::optional<QString> openFolder(const QString &title, const QString &startPath) override;
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial) override;

private:
    std::optional<QString> nextFile(Shown::Kind kind, const QString &title, const QString &text);
    // The next scripted answer of a queue, or nothing (a cancel) when it is empty.
    static std::optional<QString> takeFront(std::deque<std::optional<QString>> &queue);
    QList<Shown> m_shown;
    std::deque<PromptAnswer> m_answers;
    std::deque<std::optional<QString>> m_files;
    std::deque<std::optional<QString>> m_texts;
};
