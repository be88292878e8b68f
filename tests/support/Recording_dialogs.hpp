#pragma once
#include "widgets/Dialogs.hpp"

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace kw::test {

// Stands in for the operator in every window test: records each message, question
// and file dialog, and answers from queues: questions yes, file dialogs cancelled,
// once a queue runs dry.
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
    std::optional<QString> open_file_name(const File_dialog_request& request) override
    {
        return file_answer(request, false);
    }
    std::optional<QString> save_file_name(const File_dialog_request& request) override
    {
        return file_answer(request, true);
    }

    QStringList messages;
    QStringList questions;
    QStringList question_titles;
    std::deque<bool> answers;                         // to the questions, in order
    std::deque<std::optional<QString>> file_answers;  // to the file dialogs; nullopt cancels
    std::vector<File_dialog_request> file_requests;   // every file dialog shown, in order
    std::vector<bool> save_requests;                  // ... and whether it was for saving

private:
    std::optional<QString> file_answer(const File_dialog_request& request, bool save)
    {
        file_requests.push_back(request);
        save_requests.push_back(save);
        if (file_answers.empty())
            return std::nullopt;
        auto answer = file_answers.front();
        file_answers.pop_front();
        return answer;
    }
};

} // namespace kw::test
