#pragma once
#include "widgets/Dialogs.hpp"

namespace kw {

// Dialogs for the unattended runs (--screenshot, --bench): messages go to standard
// error, questions are answered no and file dialogs are cancelled.
class Console_dialogs final : public Dialogs {
public:
    void message(const QString& text) override;
    bool question(const QString& text) override;
    std::optional<QString> open_file_name(const File_dialog_request&) override { return std::nullopt; }
    std::optional<QString> save_file_name(const File_dialog_request&) override { return std::nullopt; }
    int message_count() const { return messages_; }

private:
    int messages_ = 0;
};

} // namespace kw
