// The report of the current (or last) production run, from its records in the history.
#include "history/History_recorder.hpp"
#include "history/Production_report.hpp"
#include "production_ui/TForm_u0.hpp"
#include "report/Production_pdf.hpp"
#include "widgets/Dialogs.hpp"

#include <QPushButton>

namespace kw {

// Returns without any message when there is no history database or no run identifier, so the
// button then does nothing visible.
void TForm_u0::Button_reportClick()
{
    History_recorder* history = main_.history();
    History_database* database = history ? history->database() : nullptr;
    if (!database || run_info_.run_id.empty())
        return;
    // The dialog gives no path when the user cancels, and then nothing is written.
    const auto path = dialogs_.save_file_name({QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), {}});
    if (!path)
        return;
    Production_report report;
    std::string error;
    // The PDF is written only if the report was built from the history; either failure fills the
    // same error text that is shown.
    if (!production_report(*database, run_info_.run_id, report, error)
        || !write_production_pdf(report, path->toStdString(), error)) {
        dialogs_.message(QStringLiteral("Nie zapisano raportu: %1").arg(QString::fromStdString(error)));
        return;
    }
    dialogs_.message(QStringLiteral("Raport zapisano: %1").arg(*path));
}

} // namespace kw
