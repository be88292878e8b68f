// The write command: the page merged into what the detector holds, the changes shown
// and confirmed, the write verified, and every attempt recorded in the history.
#include "app/TForm_main.hpp"
#include "config/Config_changes.hpp"
#include "config/Detector_session.hpp"
#include "config/Editor_codec.hpp"
#include "config/Editor_unset_settings.hpp"
#include "history/History_recorder.hpp"
#include "history/Visit_builder.hpp"
#include "panel/Panel_access_provider.hpp"
#include "widgets/Dialogs.hpp"
#include "widgets/Widget_progress.hpp"

#include <QLabel>
#include <QProgressBar>

namespace kw {

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The write refused: the page still shows values that came neither from a detector
// nor from the user.
QString unset_page_text(Editor_page page, const std::vector<std::string>& unset)
{
    QString text = utf8("Nie wysłano konfiguracji do czujki. Tych ustawień nie odczytano z czujki, nie wczytano "
                        "z pliku ani nie ustawiono:");
    for (const std::string& name : unset)
        text += QStringLiteral("\n- ") + QString::fromStdString(name);
    text += QLatin1Char('\n');
    switch (page) {
    case Editor_page::advanced:
        text += utf8("Odczytaj konfigurację z czujki („Odczytaj z KRV58”) albo wczytaj plik („Odczytaj z "
                     "pliku...”) i wyślij ponownie.");
        break;
    case Editor_page::address:
        text += utf8("Odczytaj konfigurację z czujki („Odczytaj z KRV58”) albo wybierz oba adresy i wyślij "
                     "ponownie.");
        break;
    default:
        text += utf8("Odczytaj konfigurację z czujki („Odczytaj z KRV58”) i wyślij ponownie.");
        break;
    }
    return text;
}

QString changes_question(const std::vector<Config_change>& changes)
{
    QString text = utf8(change_text::heading);
    for (const Config_change& c : changes)
        text += QStringLiteral("\n- ") + QString::fromStdString(change_line(c));
    return text + QStringLiteral("\n\n") + utf8("Czy wysłać konfigurację do czujki?");
}

} // namespace

Visit_road TForm_main::visit_road() const
{
    if (!panel_road())
        return Visit_road{road_dongle, std::nullopt};
    return Visit_road{road_panel, panel_provider_->panel_accessor()->detector_address()};
}

void TForm_main::record(Visit& visit)
{
    if (!visit.detector().empty())
        last_detector_ = visit.detector();
    if (services_.history)
        services_.history->record(visit);
}

// --- write ---------------------------------------------------------------------------------

void TForm_main::Button_write_krv58Click()
{
    run_command(write_progress_max, true, [this](Detector_session& session, bool) {
        // Checked before anything is sent: a start-up placeholder never reaches a detector.
        const Editor_page page = current_page();
        if (const auto unset = unset_settings(model_, page); !unset.empty()) {
            services_.dialogs.message(unset_page_text(page, unset));
            return;
        }
        const bool opened = session.open();
        Label_progress->setText(QStringLiteral("Zapis: komunikacja z donglem USB"));
        if (!opened)
            services_.dialogs.message(QString::fromStdString(session.error()));
        else if (detector_answers(session, "Zapis: komunikacja z czujką KRV58"))
            write_detector(session, page);
    });
}

// A failed write, verification included, is told with the file of the copy kept before it.
void TForm_main::write_detector(Detector_session& session, Editor_page page)
{
    Widget_progress progress(ProgressBar, Label_progress);
    if (panel_road())
        progress.show_time_left(Label_time_left, Panel_command::write);
    session.set_progress(&progress);
    const bool read = session.read_config();
    const Detector_image before = session.procedures().image_as_read();
    // Again now: a control changed while the read let events run may have brought a
    // placeholder in (an address-page change copies both of its addresses).
    const auto unset = unset_settings(model_, page);
    bool attempted = false;
    bool written = false;
    bool same_detector = true;
    if (read && unset.empty()) {
        const KRV58_flash_config detector = session.procedures().config();
        const KRV58_flash_config values = page_values(session, page);
        // The question may have stayed open while the detector was swapped.
        const bool confirmed = confirm_changes(detector, values);
        same_detector = !confirmed || session.still_the_detector_read();
        attempted = confirmed && same_detector;
        written = attempted && write_values(session, page, values);
    }
    session.set_progress(nullptr);
    if (read && !unset.empty())
        services_.dialogs.message(unset_page_text(page, unset));
    else if (!read || !same_detector || (attempted && !written))
        services_.dialogs.message(QString::fromStdString(session.error()));
    if (!read || attempted) {
        Visit visit = write_visit(session, visit_road(), visit_kind::write, before, written);
        record(visit);
    }
}

bool TForm_main::confirm_changes(const KRV58_flash_config& detector, const KRV58_flash_config& to_write)
{
    const std::vector<Config_change> changes = config_changes(detector, to_write);
    if (changes.empty()) {
        services_.dialogs.message(utf8(change_text::nothing));
        return false;
    }
    return services_.dialogs.question(changes_question(changes));
}

// The page is the one checked when the command began: another page chosen while the
// command lets events run may hold values that were never read.
KRV58_flash_config TForm_main::page_values(Detector_session& session, Editor_page page)
{
    switch (page) {
    case Editor_page::advanced:
        return Detector_session::as_written(encode_config(model_));
    case Editor_page::address: {
        // Only the two addresses change; everything else stays as read.
        KRV58_flash_config values = session.procedures().config();
        const int a1 = model_.item_index("ComboBox_address_1_3");
        const int a2 = model_.item_index("ComboBox_address_2_3");
        values.A1 = std::uint8_t(a1 >= 1 ? a1 : 0);
        values.A2 = std::uint8_t(a2 >= 1 ? a2 : 0);
        return values;
    }
    case Editor_page::configuration:
    default:
        // The settings the configuration page does not show stay as read.
        decode_config(model_, session.procedures().config());
        model_.copy_configuration_to_advanced();
        return Detector_session::as_written(encode_config(model_));
    }
}

bool TForm_main::write_values(Detector_session& session, Editor_page page, const KRV58_flash_config& values)
{
    if (page != Editor_page::address)
        return session.write_config(values);
    session.procedures().set_A1(values.A1);
    session.procedures().set_A2(values.A2);
    return session.write_held_config();
}

} // namespace kw
