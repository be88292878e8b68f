// The production window's controls: status, the step groups with their lamps, the
// code check, the value rows of the three segments, the production log and messages.
#include "widgets/Lamp.hpp"
#include "production_ui/TForm_u0.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <span>
#include <utility>

namespace kw {

namespace {

// Bounds shared by the four limit spin boxes in build_codes. Their defaults (15, 200, 300 and 400)
// all lie inside 1..1023.
constexpr int limit_min = 1;
constexpr int limit_max = 1023;
// Upper bound of CSpinEdit_code, so a program code is chosen from 0 to 255.
constexpr int code_max = 255;
// Largest unsigned 16-bit word, used as the top of CSpinEdit_ur's range.
constexpr int word_max = 65535;
// Added in build_segments to the pixel width of the text "0xffff0" to give every segment value
// edit the same minimum width.
constexpr int value_edit_margin = 12; // frame and padding of a value edit

// Sets the Qt object name and hands back the same pointer with its exact type W. That lets
// creation, naming and assignment to a typed member happen in one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Makes an unnamed caption. The text is decoded as UTF-8 so captions with non-ASCII letters, such
// as "Ignoruj błędy CRC", show as written.
QLabel* label(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

// The lamp is owned by its Qt parent, like every widget made by these helpers, so none of them is
// deleted by hand.
Lamp* lamp(const char* name, QWidget* parent)
{
    return named(new Lamp(parent), name);
}

// The initial state is set here, before any signal connection exists elsewhere, so it does not
// count as a user change.
QCheckBox* check_box(const char* name, const char* text, bool checked, QWidget* parent)
{
    auto* box = named(new QCheckBox(QString::fromUtf8(text), parent), name);
    box->setChecked(checked);
    return box;
}

QRadioButton* radio(const char* name, const char* text, bool checked, QWidget* parent)
{
    auto* button = named(new QRadioButton(QString::fromUtf8(text), parent), name);
    button->setChecked(checked);
    return button;
}

// The range is set before the value because QSpinBox starts with 0..99. Setting 300 first would
// clamp it to 99, and the later range change would leave it there.
QSpinBox* spin(const char* name, int minimum, int maximum, int value, QWidget* parent)
{
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// Read-only edits only display values written by the program. The editable ones (code3, log path,
// station, operator) take operator input.
QLineEdit* edit(const char* name, const char* text, bool read_only, QWidget* parent)
{
    auto* line = named(new QLineEdit(QString::fromUtf8(text), parent), name);
    line->setReadOnly(read_only);
    return line;
}

// Every group gets a QGridLayout owned by the box. grid_of depends on this.
QGroupBox* group(QWidget* parent)
{
    auto* box = new QGroupBox(parent);
    box->setLayout(new QGridLayout(box));
    return box;
}

// The read / write / ignore choice of one step, with the lamps of the two steps beside it.
void place_step_choice(QGridLayout* grid, QRadioButton* read, Lamp* read_lamp, QRadioButton* write, Lamp* write_lamp,
                       QRadioButton* ignore)
{
    // Rows 2 to 4 of column 1 hold the choice, which leaves rows 0 and 1 for the step's value and
    // extra controls (the ADR+1 box, the URc edit). Lamps go in column 2; the ignore choice has
    // none.
    grid->addWidget(read, 2, 1);
    grid->addWidget(read_lamp, 2, 2);
    grid->addWidget(write, 3, 1);
    grid->addWidget(write_lamp, 3, 2);
    grid->addWidget(ignore, 4, 1);
}

// The unchecked cast is valid only for boxes made by group(), whose layout is a QGridLayout.
QGridLayout* grid_of(QWidget* box)
{
    return static_cast<QGridLayout*>(box->layout());
}

// One value of a segment row: its caption above its edit.
struct Value_cell {
    // Index both into value_edits and into the object-name table of value_edit_name.
    Value_text which;
    // Text shown in the grid line above the edit.
    const char* caption;
};

} // namespace

// Maps a Value_text to the object name of its edit. The enumerator indexes the table directly, so
// entries must follow the enumerators' order. The 27 names listed match the edits made: 26 in
// build_segments plus Edit_urc_dec in build_ur.
const char* value_edit_name(Value_text which)
{
    static constexpr const char* names[value_text_count] = {
        "Edit_c1",      "Edit_c2",      "Edit_c3",      "Edit_c4",      "Edit_c5",      "Edit_c6",
        "Edit_c7",      "Edit_c8",      "Edit_c9",      "Edit_c10",     "Edit_d1",      "Edit_d2",
        "Edit_d3",      "Edit_d4",      "Edit_d5",      "Edit_d6",      "Edit_d7",      "Edit_d8",
        "Edit_d9",      "Edit_b1",      "Edit_crc_f_b", "Edit_crc_f_c", "Edit_crc_f_d", "Edit_crc_c_b",
        "Edit_crc_c_c", "Edit_crc_c_d", "Edit_urc_dec",
    };
    return names[which];
}

// Stacks the groups top to bottom: status, the three step groups side by side, flash/T beside
// configuration, codes, segments, log and messages. Configuration takes the spare width of its
// line and messages the spare height.
void TForm_u0::build()
{
    // Created without a parent. setWidget below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(build_status(content));
    // Layouts made without a parent are taken over by the column through addLayout.
    auto* steps = new QHBoxLayout;
    steps->addWidget(build_address(content));
    steps->addWidget(build_u0(content));
    steps->addWidget(build_ur(content));
    column->addLayout(steps);
    auto* middle = new QHBoxLayout;
    middle->addWidget(build_flash_and_t(content));
    middle->addWidget(build_configuration(content), 1);
    column->addLayout(middle);
    column->addWidget(build_codes(content));
    column->addWidget(build_segments(content));
    column->addWidget(build_log(content));
    column->addWidget(build_messages(content), 1);

    // The whole form scrolls when the window is smaller than its content. Resizable content grows
    // with the viewport otherwise.
    ScrollBox = named(new QScrollArea(this), "ScrollBox");
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    // Zero margins let the scroll area fill the form edge to edge.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScrollBox);
}

// Three lamp-and-label rows sit in columns 0 and 1, the two check boxes in column 2, and the
// progress bar and its label span all three columns below.
QWidget* TForm_u0::build_status(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    Shape_dongle = lamp("Shape_dongle", box);
    Label_dev_state = named(label("DONGLE USB", box), "Label_dev_state");
    Shape_osd = lamp("Shape_osd", box);
    Label_osd_info = named(label("KRV58 INFO", box), "Label_osd_info");
    Shape_result = lamp("Shape_result", box);
    Label_result = named(label("KRV58 REZULTAT", box), "Label_result");
    CheckBox_thread_active = check_box("CheckBox_thread_active", "Automat aktywny", false, box);
    CheckBox_ignore_CRC = check_box("CheckBox_ignore_CRC", "Ignoruj błędy CRC", false, box);
    ProgressBar = named(new QProgressBar(box), "ProgressBar");
    ProgressBar->setValue(0);
    Label_progress = named(label("[...]", box), "Label_progress");
    grid->addWidget(Shape_dongle, 0, 0);
    grid->addWidget(Label_dev_state, 0, 1);
    grid->addWidget(Shape_osd, 1, 0);
    grid->addWidget(Label_osd_info, 1, 1);
    grid->addWidget(Shape_result, 2, 0);
    grid->addWidget(Label_result, 2, 1);
    grid->addWidget(CheckBox_thread_active, 0, 2);
    grid->addWidget(CheckBox_ignore_CRC, 1, 2);
    grid->addWidget(ProgressBar, 3, 0, 1, 3);
    grid->addWidget(Label_progress, 4, 0, 1, 3);
    // Column 1 takes the spare width so long status texts are not cut off.
    grid->setColumnStretch(1, 1);
    return box;
}

// The address step: a spin box limited by krv58::address_max, the ADR+1 option, and the
// read/write/ignore choice.
QWidget* TForm_u0::build_address(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    CSpinEdit_adr = spin("CSpinEdit_adr", 0, krv58::address_max, default_address, box);
    CheckBox_increment_adr = check_box("CheckBox_increment_adr", "Auto ADR+1", false, box);
    // Radio buttons with the same parent exclude each other, so each group box holds one
    // independent choice. Read is the starting choice.
    RadioButton_read_adr = radio("RadioButton_read_adr", "Odczytuj adres", true, box);
    RadioButton_write_adr = radio("RadioButton_write_adr", "Zapisz adres", false, box);
    RadioButton_adr_ignore = radio("RadioButton_adr_ignore", "Ignoruj", false, box);
    Shape_adr_read = lamp("Shape_adr_read", box);
    Shape_adr_write = lamp("Shape_adr_write", box);
    grid->addWidget(label("ADR", box), 0, 0);
    grid->addWidget(CSpinEdit_adr, 0, 1);
    grid->addWidget(CheckBox_increment_adr, 1, 1);
    place_step_choice(grid, RadioButton_read_adr, Shape_adr_read, RadioButton_write_adr, Shape_adr_write,
                      RadioButton_adr_ignore);
    return box;
}

// The U0 step. Its value is shown in a read-only edit.
QWidget* TForm_u0::build_u0(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    Edit_u0 = edit("Edit_u0", "0", true, box);
    RadioButton_read_u0 = radio("RadioButton_read_u0", "Odczytuj U0", true, box);
    RadioButton_write_u0 = radio("RadioButton_write_u0", "Zapisz U0", false, box);
    RadioButton_u0_ignore = radio("RadioButton_u0_ignore", "Ignoruj", false, box);
    Shape_u0_read = lamp("Shape_u0_read", box);
    Shape_u0_write = lamp("Shape_u0_write", box);
    grid->addWidget(label("U0", box), 0, 0);
    grid->addWidget(Edit_u0, 0, 1);
    place_step_choice(grid, RadioButton_read_u0, Shape_u0_read, RadioButton_write_u0, Shape_u0_write,
                      RadioButton_u0_ignore);
    return box;
}

QWidget* TForm_u0::build_ur(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    // The whole word, so a value read from the detector shows as it is; the control
    // writes only values inside the accepted range.
    CSpinEdit_ur = spin("CSpinEdit_ur", 0, word_max, default_ur, box);
    // Also registered in value_edits below, so code that fills value edits by Value_text reaches
    // it like the segment cells.
    Edit_urc_dec = edit("Edit_urc_dec", "65536", true, box);
    RadioButton_read_ur = radio("RadioButton_read_ur", "Odczytuj UR", true, box);
    RadioButton_write_ur = radio("RadioButton_write_ur", "Zapisz UR", false, box);
    RadioButton_ur_ignore = radio("RadioButton_ur_ignore", "Ignoruj", false, box);
    Shape_ur_read = lamp("Shape_ur_read", box);
    Shape_ur_write = lamp("Shape_ur_write", box);
    grid->addWidget(label("UR", box), 0, 0);
    grid->addWidget(CSpinEdit_ur, 0, 1);
    grid->addWidget(label("URc", box), 1, 0);
    grid->addWidget(Edit_urc_dec, 1, 1);
    place_step_choice(grid, RadioButton_read_ur, Shape_ur_read, RadioButton_write_ur, Shape_ur_write,
                      RadioButton_ur_ignore);
    value_edits[vt_URC_decimal] = Edit_urc_dec;
    return box;
}

// The U0 FLASH edit spans columns 1 and 2 so it lines up over the two T edits. Each line ends with
// its read check box and lamp in columns 3 and 4.
QWidget* TForm_u0::build_flash_and_t(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    Edit_u0_flash = edit("Edit_u0_flash", "65536", true, box);
    CheckBox_read_U0F = check_box("CheckBox_read_U0F", "Odczytuj", true, box);
    Shape_u0_flash_read = lamp("Shape_u0_flash_read", box);
    Edit_T1 = edit("Edit_T1", "0", true, box);
    Edit_T2 = edit("Edit_T2", "0", true, box);
    CheckBox_read_T = check_box("CheckBox_read_T", "Odczytuj", true, box);
    Shape_T_read = lamp("Shape_T_read", box);
    grid->addWidget(label("U0 FLASH", box), 0, 0);
    grid->addWidget(Edit_u0_flash, 0, 1, 1, 2);
    grid->addWidget(CheckBox_read_U0F, 0, 3);
    grid->addWidget(Shape_u0_flash_read, 0, 4);
    grid->addWidget(label("T", box), 1, 0);
    grid->addWidget(Edit_T1, 1, 1);
    grid->addWidget(Edit_T2, 1, 2);
    grid->addWidget(CheckBox_read_T, 1, 3);
    grid->addWidget(Shape_T_read, 1, 4);
    return box;
}

// Write and read configuration choices with their lamps. Label_file spans two columns and takes
// the spare width.
QWidget* TForm_u0::build_configuration(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    CheckBox_write_config = check_box("CheckBox_write_config", "Zapis konfiguracji z okna (pliku)", false, box);
    Shape_config_write = lamp("Shape_config_write", box);
    CheckBox_read_config = check_box("CheckBox_read_config", "Odczyt konfiguracji z czujki", false, box);
    Shape_config_read = lamp("Shape_config_read", box);
    Label_file = named(label("N/A", box), "Label_file");
    grid->addWidget(CheckBox_write_config, 0, 0, 1, 2);
    grid->addWidget(Shape_config_write, 0, 2);
    grid->addWidget(CheckBox_read_config, 1, 0, 1, 2);
    grid->addWidget(Shape_config_read, 1, 2);
    grid->addWidget(label("Plik konfiguracyjny:", box), 2, 0);
    grid->addWidget(Label_file, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

// The limits loop fills columns 0 to 7 of row 0 with caption/spin pairs (4 pairs × 2). The limits
// check box therefore lands at column 8, spanning two columns.
QWidget* TForm_u0::build_codes(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    CSpinEdit_u0_min = spin("CSpinEdit_u0_min", limit_min, limit_max, 15, box);
    CSpinEdit_u0_max = spin("CSpinEdit_u0_max", limit_min, limit_max, 200, box);
    CSpinEdit_t_min = spin("CSpinEdit_t_min", limit_min, limit_max, 300, box);
    CSpinEdit_t_max = spin("CSpinEdit_t_max", limit_min, limit_max, 400, box);
    Edit_code = edit("Edit_code", "0x0000", true, box);
    Edit_code2 = edit("Edit_code2", "0x0000", true, box);
    // Unlike the other two identifier edits, this one is editable.
    Edit_code3 = edit("Edit_code3", "0x0000", false, box);
    CheckBox_code = check_box("CheckBox_code", "Sprawdź kod programu", false, box);
    CSpinEdit_code = spin("CSpinEdit_code", 0, code_max, default_code, box);
    Label_code = named(label("Kod programu nieznany", box), "Label_code");
    CheckBox_limits = check_box("CheckBox_limits", "Sprawdzaj limity U0 i T", false, box);
    const std::pair<const char*, QSpinBox*> limits[] = {
        {"U0 min", CSpinEdit_u0_min}, {"U0 max", CSpinEdit_u0_max}, {"T min", CSpinEdit_t_min}, {"T max", CSpinEdit_t_max}};
    int column = 0;
    // box_of_limit avoids shadowing the group box named box.
    for (const auto& [caption, box_of_limit] : limits) {
        grid->addWidget(label(caption, box), 0, column++);
        grid->addWidget(box_of_limit, 0, column++);
    }
    grid->addWidget(CheckBox_limits, 0, column, 1, 2);
    grid->addWidget(label("Identyfikator produkcyjny:", box), 1, 0, 1, 2);
    grid->addWidget(Edit_code, 1, 2);
    grid->addWidget(Edit_code2, 1, 3);
    grid->addWidget(Edit_code3, 1, 4);
    grid->addWidget(CheckBox_code, 2, 0, 1, 2);
    grid->addWidget(CSpinEdit_code, 2, 2);
    // Spans columns 3 to 7, under the limit spin boxes, so long code descriptions have room.
    grid->addWidget(Label_code, 2, 3, 1, 5);
    return box;
}

QWidget* TForm_u0::build_segments(QWidget* parent)
{
    static constexpr Value_cell seg_d[] = {{vt_F, "F1"},     {vt_UR, "UR"},   {vt_SMD, "SMD"},       {vt_F2, "F2"},
                                           {vt_D, "DATE"},   {vt_T, "TIME"},  {vt_WID, "W_ID"},      {vt_STATUS, "STATUS"},
                                           {vt_U0, "U0"}};
    static constexpr Value_cell seg_c[] = {{vt_F3, "F3"},    {vt_A1, "A1"},   {vt_A2, "A2"},   {vt_F4, "F4"},
                                           {vt_ANS, "RANS"}, {vt_ALM, "RALM"}, {vt_SP, "PROF"}, {vt_HC, "HC"},
                                           {vt_F5, "F5"},    {vt_ST, "ST"}};
    static constexpr Value_cell seg_b[] = {{vt_URC, "URc"}};
    // The span views the static tables, so rows copies no cells.
    struct Row {
        const char* name;
        std::span<const Value_cell> values;
        Value_text stored_crc;
        Value_text computed_crc;
    };
    const Row rows[] = {{"SEG_D", seg_d, vt_CRC_D, vt_calc_CRC_D},
                        {"SEG_C", seg_c, vt_CRC_C, vt_calc_CRC_C},
                        {"SEG_B", seg_b, vt_CRC_B, vt_calc_CRC_B}};
    // The CRC pair of every row stands in the same two columns, after the longest row.
    constexpr int crc_column = 1 + int(std::size(seg_c)) + 1;

    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    // Measured with the box's own font, so edits keep room for a full hex word under any font
    // size.
    const int width = box->fontMetrics().horizontalAdvance(QStringLiteral("0xffff0")) + value_edit_margin;
    // Stores each edit in value_edits under its Value_text. A second cell with the same Value_text
    // would replace the first there while both stayed in the grid.
    auto add_cell = [&](Value_text which, const char* caption, int line, int column) {
        auto* value = edit(value_edit_name(which), "", true, box);
        value->setMinimumWidth(width);
        value_edits[which] = value;
        grid->addWidget(label(caption, box), line, column);
        grid->addWidget(value, line + 1, column);
    };
    int line = 0;
    for (const Row& row : rows) {
        grid->addWidget(label(row.name, box), line + 1, 0);
        int column = 1;
        for (const Value_cell& cell : row.values)
            add_cell(cell.which, cell.caption, line, column++);
        add_cell(row.stored_crc, "CRC_F", line, crc_column);
        add_cell(row.computed_crc, "CRC_C", line, crc_column + 1);
        // Two grid lines per segment, caption line then edit line.
        line += 2;
    }
    // This is the column just before the CRC pair. It is empty in the shorter rows and is kept at
    // least half an edit wide.
    grid->setColumnMinimumWidth(crc_column - 1, width / 2);
    grid->addWidget(label("SEG_A", box), line, 0);
    // Reserved segment, shown only as text with no value edits.
    grid->addWidget(label("RESERVED!", box), line, 1, 1, 3);
    return box;
}

// Log file path with its browse button, the log state line, station and operator, then the
// counters and report button on the last line.
QWidget* TForm_u0::build_log(QWidget* parent)
{
    auto* box = group(parent);
    QGridLayout* grid = grid_of(box);
    Edit_log_file = edit("Edit_log_file", "", false, box);
    // Shown while the path is empty, the case in which no log file is opened.
    Edit_log_file->setPlaceholderText(QStringLiteral("brak dziennika (.csv lub .jsonl)"));
    Button_log_file = named(new QPushButton(QStringLiteral("..."), box), "Button_log_file");
    Label_log_state = named(label("", box), "Label_log_state");
    Edit_station = edit("Edit_station", "", false, box);
    Edit_operator = edit("Edit_operator", "", false, box);
    Label_counters = named(label("", box), "Label_counters");
    Button_report = named(new QPushButton(QStringLiteral("Raport PDF..."), box), "Button_report");
    Button_report->setEnabled(false); // until a run has records in the history
    grid->addWidget(label("Dziennik produkcji (dopisywany):", box), 0, 0);
    grid->addWidget(Edit_log_file, 0, 1);
    grid->addWidget(Button_log_file, 0, 2);
    grid->addWidget(Label_log_state, 1, 0, 1, 3);
    grid->addWidget(label("Stanowisko:", box), 2, 0);
    grid->addWidget(Edit_station, 2, 1, 1, 2);
    grid->addWidget(label("Operator:", box), 3, 0);
    grid->addWidget(Edit_operator, 3, 1, 1, 2);
    grid->addWidget(Label_counters, 4, 0, 1, 2);
    grid->addWidget(Button_report, 4, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

// A styled frame around a read-only message memo. build gives this panel the spare height of the
// window.
QWidget* TForm_u0::build_messages(QWidget* parent)
{
    auto* panel = named(new QFrame(parent), "Panel_msg");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(panel);
    Memo_msg = named(new QPlainTextEdit(panel), "Memo_msg");
    Memo_msg->setReadOnly(true);
    layout->addWidget(Memo_msg);
    // The member is set only after the panel is complete, so it always points to a filled panel.
    Panel_msg = panel;
    return panel;
}

// Returns all 13 lamps made by the build functions in a fixed order: 3 status, 2 each for address,
// U0, UR and configuration, and 1 each for U0 FLASH and T. The members are set by build, so call
// this after it.
std::array<Lamp*, 13> TForm_u0::lamps() const
{
    return {Shape_dongle,   Shape_osd,     Shape_result,        Shape_adr_read, Shape_adr_write,
            Shape_u0_read,  Shape_u0_write, Shape_ur_read,      Shape_ur_write, Shape_u0_flash_read,
            Shape_T_read,   Shape_config_write, Shape_config_read};
}

} // namespace kw
