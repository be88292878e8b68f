/*
 * Runs the loop module dialog, which has a checklist of addresses, option controls, a log and
 * status panels. Each command button runs a loop command through run_command, which streams its
 * lines into the log. The result is then shown as an address table, check marks or option
 * controls. The selection menu sets check marks while setting_checks_ is raised, then calls
 * CheckListBoxClick to recount the status panels.
 */
#include "loopmodule/TForm_tov.hpp"

#include "hid/Loop_module_command.hpp"
#include "hid/Tov_options.hpp"
#include "hid/Tov_texts.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace kw {

TForm_tov::TForm_tov(HID_platform& platform, Clock& clock, Context& context, QWidget* parent)
    : QDialog(parent), platform_(platform), clock_(clock), context_(context)
{
    build();
    connect_handlers();
    // Fills the status panels with the initial selected and checked counts.
    CheckListBoxClick();
}

TForm_tov::~TForm_tov() = default;

// --- log and state ---------------------------------------------------------------------------

void TForm_tov::log(const QString& line)
{
    Memo_log->appendPlainText(line);
}

void TForm_tov::log(const char* utf8_line)
{
    log(QString::fromUtf8(utf8_line));
}

QStringList TForm_tov::log_lines() const
{
    const QString text = Memo_log->toPlainText();
    // An empty log gives an empty list rather than a list holding one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString TForm_tov::status_text(int panel) const
{
    // at() throws for a panel index outside status_panels_.
    return status_panels_.at(std::size_t(panel))->text();
}

TForm_tov::Flags TForm_tov::checked_flags() const
{
    Flags flags{};
    // One flag per address from 0 to address_count - 1: 1 when checked, 0 otherwise.
    for (int i = 0; i < address_count; ++i)
        flags[std::size_t(i)] = CheckListBox->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return flags;
}

Tov_options TForm_tov::options_shown() const
{
    // The mirror of show_options: each relay's NC radio decides it, and NO is simply its absence.
    Tov_options o;
    o.alarm_relay_nc = RadioButton_ALM_NC->isChecked();
    o.fault_relay_nc = RadioButton_SAB_NC->isChecked();
    o.auto_reset = CheckBox_autoreset->isChecked();
    o.double_alarm = CheckBox_double_alarm->isChecked();
    o.alarm_delay = CheckBox_alarm_delay->isChecked();
    o.second_alarm_delay = CheckBox_second_alarm_delay->isChecked();
    o.additional_reset = CheckBox_additional_reset->isChecked();
    o.lock_malfunction = CheckBox_lock_malfunction->isChecked();
    return o;
}

void TForm_tov::show_options(const Tov_options& o)
{
    (o.alarm_relay_nc ? RadioButton_ALM_NC : RadioButton_ALM_NO)->setChecked(true);
    (o.fault_relay_nc ? RadioButton_SAB_NC : RadioButton_SAB_NO)->setChecked(true);
    CheckBox_autoreset->setChecked(o.auto_reset);
    CheckBox_double_alarm->setChecked(o.double_alarm);
    CheckBox_alarm_delay->setChecked(o.alarm_delay);
    CheckBox_second_alarm_delay->setChecked(o.second_alarm_delay);
    CheckBox_additional_reset->setChecked(o.additional_reset);
    CheckBox_lock_malfunction->setChecked(o.lock_malfunction);
}

// --- selection menu --------------------------------------------------------------------------

void TForm_tov::set_checked_range(int first, int last, bool checked)
{
    // setting_checks_ is held true only while the marks are being set in code.
    setting_checks_ = true;
    for (int i = first; i <= last; ++i)
        CheckListBox->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    setting_checks_ = false;
}

void TForm_tov::set_checked_where_selected(bool checked)
{
    setting_checks_ = true;
    for (int i = 0; i < address_count; ++i) {
        QListWidgetItem* item = CheckListBox->item(i);
        if (item->isSelected())
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    setting_checks_ = false;
}

void TForm_tov::SelAllClick()
{
    // The range is inclusive, so 0 to address_count - 1 covers every address.
    set_checked_range(0, address_count - 1, true);
    CheckListBoxClick();
}

void TForm_tov::Sel0049Click()
{
    // Checks addresses 0–49 and leaves the others as they were; Sel5099 does the same for 50–99.
    set_checked_range(0, 49, true);
    CheckListBoxClick();
}

void TForm_tov::Sel5099Click()
{
    set_checked_range(50, 99, true);
    CheckListBoxClick();
}

void TForm_tov::DeSelAllClick()
{
    set_checked_range(0, address_count - 1, false);
    CheckListBoxClick();
}

void TForm_tov::SelSelClick()
{
    // Acts only on highlighted items, whatever their current check state.
    set_checked_where_selected(true);
    CheckListBoxClick();
}

void TForm_tov::DeSelSelClick()
{
    set_checked_where_selected(false);
    CheckListBoxClick();
}

void TForm_tov::CheckListBoxClick()
{
    int selected = 0;
    int checked = 0;
    // Both counts cover all address_count items and are shown with their labels in panels 0 and 1.
    for (int i = 0; i < address_count; ++i) {
        const QListWidgetItem* item = CheckListBox->item(i);
        selected += item->isSelected() ? 1 : 0;
        checked += item->checkState() == Qt::Checked ? 1 : 0;
    }
    status_panels_[0]->setText(QString::fromUtf8(tov_text::selected) + QString::number(selected));
    status_panels_[1]->setText(QString::fromUtf8(tov_text::checked) + QString::number(checked));
}

// --- commands --------------------------------------------------------------------------------

Loop_outcome TForm_tov::run_command(Loop_command command, const Flags& flags, std::uint16_t options)
{
    // A separator line keeps each command's output apart in the log.
    log(tov_text::separator);
    // Lines from the command reach the log as they are produced.
    return run_loop_command(platform_, clock_, context_, command, flags, options,
                            [this](const std::string& line) { log(QString::fromStdString(line)); });
}

void TForm_tov::log_lines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        log(QString::fromStdString(line));
}

void TForm_tov::Button_read_presentClick()
{
    const Loop_outcome outcome = run_command(Loop_command::read_present);
    if (outcome.ok)
        log_lines(address_table_lines(Loop_command::read_present, outcome.flags));
}

void TForm_tov::Button_read_in_sysClick()
{
    const Loop_outcome outcome = run_command(Loop_command::read_in_system);
    if (!outcome.ok)
        return;
    log_lines(address_table_lines(Loop_command::read_in_system, outcome.flags));
    // Addresses outside the table keep their check marks.
    setting_checks_ = true;
    for (int address : flagged_addresses(outcome.flags))
        CheckListBox->item(address)->setCheckState(Qt::Checked);
    setting_checks_ = false;
}

void TForm_tov::Button_write_in_sysClick()
{
    // Sends the currently checked addresses as the system set.
    const Loop_outcome outcome = run_command(Loop_command::write_in_system, checked_flags());
    if (outcome.ok)
        log_lines(address_table_lines(Loop_command::write_in_system, outcome.flags));
}

void TForm_tov::Button_read_optionsClick()
{
    const Loop_outcome outcome = run_command(Loop_command::read_options);
    // The returned options word is decoded into the radio buttons and check boxes.
    if (outcome.ok)
        show_options(Tov_options::from_word(outcome.options));
}

void TForm_tov::Button_write_optionsClick()
{
    // Sends no address flags; only the options word built from the controls.
    run_command(Loop_command::write_options, {}, options_shown().word());
}

} // namespace kw
