/*
 * Answers prompts without opening a dialog, from queues filled beforehand. Each call first appends
 * what it would have shown to m_shown and then takes the front of its queue: one queue serves
 * questions, one files and folders, one typed texts. Scripted order therefore matters within a
 * queue, not between them. The message getters read the log, skipping entries of other kinds.
 */
#include "widgets/ScriptedPrompts.h"

QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        if (s.kind == Shown::Message)
            out << s.text;
    return out;
}

QString ScriptedPrompts::lastMessage() const
{
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it)
        if (it->kind == Shown::Message)
            return it->text;
    return QString();
}

QString ScriptedPrompts::lastTitle() const
{
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it)
        if (it->kind == Shown::Message)
            return it->title;
    return QString();
}

PromptAnswer ScriptedPrompts::message(const QString &title, const QString &text, PromptIcon icon,
                                      PromptButtons buttons)
{
    m_shown.append({Shown::Message, title, text, icon, buttons, QString()});
    // A plain Ok message uses up no scripted answer: with Yes queued, an Ok message followed by a
    // YesNo question gives Ok, then Yes.
    if (buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    if (!m_answers.empty()) {
        const PromptAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
}

// A queued nullopt and an empty queue look the same to the caller, but the queued one is used up
// and leaves the next entry in front.
std::optional<QString> ScriptedPrompts::takeFront(std::deque<std::optional<QString>> &queue)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<QString> front;
    front.swap(queue.front());
    queue.pop_front();
    return front;
}

std::optional<QString> ScriptedPrompts::nextFile(Shown::Kind kind, const QString &title, const QString &text)
{
    m_shown.append({kind, title, text, PromptIcon::None, PromptButtons::Ok, QString()});
    // Open, save and folder dialogs share this queue, so paths are queued in the order of the
    // calls, whatever their kind.
    return takeFront(m_files);
}

std::optional<QString> ScriptedPrompts::openFile(const QString &title, const QString &filter, const QString &)
{
    return nextFile(Shown::OpenFile, title, filter);
}

std::optional<QString> ScriptedPrompts::saveFile(const QString &title, const QString &filter, const QString &)
{
    return nextFile(Shown::SaveFile, title, filter);
}

std::optional<QString> ScriptedPrompts::openFolder(const QString &title, const QString &)
{
    return nextFile(Shown::OpenFolder, title, QString());
}

std::optional<QString> ScriptedPrompts::inputText(const QString &title, const QString &label, const QString &initial)
{
    m_shown.append({Shown::Input, title, label, PromptIcon::None, PromptButtons::OkCancel, initial});
    return takeFront(m_texts);
}
