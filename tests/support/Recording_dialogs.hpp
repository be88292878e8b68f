#pragma once
#include "widgets/Dialogs.hpp"

#include <QStringList>
#include <deque>

namespace kw::test {

// Stands in for the operator: records every message and question, and answers the
// questions from a queue (yes when it runs dry).
class Recording_dialogs final : public Dialogs {
public:
    void message(const QString& text) override { messages << text; }
    bool question(const QString& text) override
    {
        questions << text;
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool titled_question(const QString& title, const QString& text) override
    {
        question_titles << title;
        return question(text);
    }
    std::optional<QString> open_file_name(const File_dialog_request&) override { return std::nullopt; }
    std::optional<QString> save_file_name(const File_dialog_request&) override { return std::nullopt; }

    QStringList messages;
    QStringList questions;
    QStringList question_titles;
    std::deque<bool> answers;
};

} // namespace kw::test
