// The three editing pages, built from the editor's control table (names, captions,
// items, ranges) and bound to the editor model.
#include "app/Combo_box.hpp"
#include "app/Dirt_bands.hpp"
#include "app/Editor_view.hpp"
#include "app/Flow_layout.hpp"
#include "app/TForm_main.hpp"
#include "widgets/Wrapping_buttons.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <map>
#include <set>

namespace kw {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Expanding width with height-for-width lets a long note take the rest of its line and grow taller
// as it wraps.
QLabel* wrapped_label(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true); // its height follows the width it gets
    label->setSizePolicy(policy);
    return label;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* heading(const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The numbered controls of one page, grouped by their label number, in table order.
std::vector<std::pair<int, std::vector<const Control_info*>>> numbered_rows(Editor_page page)
{
    // Controls numbered 0 are left out. A new row starts whenever the number differs from the
    // previous control's, so only neighbouring table entries are merged: numbers 3, 3, 4, 3 give
    // rows 3, 4 and 3.
    std::vector<std::pair<int, std::vector<const Control_info*>>> rows;
    for (const auto& c : editor_controls()) {
        if (c.page != page || c.number == 0)
            continue;
        if (rows.empty() || rows.back().first != c.number)
            rows.emplace_back(c.number, std::vector<const Control_info*>{});
        rows.back().second.push_back(&c);
    }
    return rows;
}

QProgressBar* dirt_bar(const char* name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    // 0 to 100, the range of the percent show_dirt puts on the bar.
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

// "Zabrudzenie:" with the coloured thirds above the bar.
QWidget* dirt_block(QProgressBar* bar, QWidget* parent)
{
    auto* block = new QWidget(parent);
    // Row 0 holds the bands over the bar's column only, row 1 the caption and the bar; column 1
    // stretches, so the bands span the bar's width.
    auto* layout = new QGridLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(1);
    layout->addWidget(new QLabel(QStringLiteral("Zabrudzenie:"), block), 1, 0);
    layout->addWidget(new Dirt_bands(block), 0, 1);
    layout->addWidget(bar, 1, 1);
    layout->setColumnStretch(1, 1);
    return block;
}

} // namespace

// Builds the widget for one table entry by its kind, names it after the entry, then binds it to
// the model through view_.
QWidget* TForm_main::make_control(const Control_info& info, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (info.kind) {
    case Control_kind::check_box: w = new Wrapping_check_box(text(info.caption), parent); break;
    case Control_kind::radio_button: w = new Wrapping_radio_button(text(info.caption), parent); break;
    case Control_kind::combo_box: {
        auto* combo = new Combo_box(parent);
        for (const auto& item : info.items)
            combo->addItem(text(item));
        combo->setMaxVisibleItems(20);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        w = combo;
        break;
    }
    case Control_kind::spin_edit: {
        auto* spin = new QSpinBox(parent);
        // The table's limits are converted to int for the spin box.
        spin->setRange(int(info.minimum), int(info.maximum));
        spin->setMinimumWidth(80);
        w = spin;
        break;
    }
    }
    w->setObjectName(text(info.name));
    view_->bind(w);
    return w;
}

// One numbered row: "N." and each control with its caption and note, flowing onto
// further lines where the page is narrow.
QWidget* TForm_main::make_row(const std::vector<const Control_info*>& controls, QWidget* parent)
{
    // controls must not be empty: the number and the alignment below come from its first entry.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* number = new QLabel(QString::number(controls.front()->number) + QLatin1Char('.'), row);
    number->setFixedWidth(26);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(number, 0, Qt::AlignTop);
    auto* items = new QWidget(row);
    auto* flow = new Flow_layout(items);
    layout->addWidget(items, 1);
    QWidget* first = nullptr;
    for (const Control_info* c : controls) {
        // Combo and spin boxes get their caption as a separate label before them; check and radio
        // buttons carry it in their own text.
        const bool captioned = c->kind == Control_kind::combo_box || c->kind == Control_kind::spin_edit;
        if (captioned && !c->caption.empty())
            flow->add_widget(new QLabel(text(c->caption), items));
        QWidget* control = make_control(*c, items);
        if (!first)
            first = control;
        // A caption that wraps takes what its line leaves, unless controls follow it.
        const bool wraps = c->kind == Control_kind::check_box || c->kind == Control_kind::radio_button;
        flow->add_widget(control, wraps && c == controls.back() ? 1 : 0);
        if (!c->note.empty()) {
            QLabel* note = wrapped_label(text(c->note), items);
            note->setObjectName(text(c->name) + QStringLiteral("_note"));
            // A note that starts with UWAGA is shown in bold dark red.
            if (c->note.rfind("UWAGA", 0) == 0)
                note->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
            flow->add_widget(note, 1);
        }
    }
    // The number stands level with the first line of its control.
    const bool wraps = qobject_cast<QAbstractButton*>(first) != nullptr;
    // A check or radio button is matched to one text line plus 3 pixels; any other control to its
    // whole size hint.
    number->setFixedHeight(wraps ? first->fontMetrics().height() + 3 : first->sizeHint().height());
    return row;
}

QWidget* TForm_main::build_address_page()
{
    // Only the two address combos from the table, in a grid: caption, combo, and for the second
    // one its note.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Panel_adr"));
    // The page of one job, in a larger type.
    QFont larger = content->font();
    // A 9 pt font, for example, becomes 13.5 pt; every control on the page inherits it.
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    content->setFont(larger);
    auto* layout = new QGridLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(14);
    layout->addWidget(heading(QStringLiteral("Adres czujki"), content), 0, 0, 1, 3);
    int row = 1;
    for (const char* name : {"ComboBox_address_1_3", "ComboBox_address_2_3"}) {
        const Control_info* info = find_editor_control(name);
        layout->addWidget(new QLabel(text(info->caption), content), row, 0);
        QWidget* combo = make_control(*info, content);
        combo->setMinimumWidth(140);
        layout->addWidget(combo, row, 1);
        // Only the second combo's note is shown.
        if (row == 2)
            layout->addWidget(new QLabel(text(info->note), content), row, 2);
        ++row;
    }
    // Column 2 and the row after the last take the spare space, keeping the controls at the top
    // left.
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(row, 1);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_adr"));
    page->setWindowTitle(QStringLiteral("Adresowanie"));
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox_adr = make_scroll_box(QStringLiteral("ScrollBox_adr"), content);
    page_layout->addWidget(ScrollBox_adr);
    return page;
}

QWidget* TForm_main::build_configuration_page()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Panel_config"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);
    // Breaks between the groups of settings: sensors, output W, addresses, alarm,
    // relay, signalling.
    const std::set<int> group_starts{5, 7, 9, 11, 14};
    for (const auto& [number, controls] : numbered_rows(Editor_page::configuration)) {
        if (group_starts.count(number))
            layout->addWidget(separator(content));
        layout->addWidget(make_row(controls, content));
    }
    layout->addSpacing(8);
    // This page's dirt bar; show_dirt sets it together with ProgressBar_dirt.
    ProgressBar_dirt2 = dirt_bar("ProgressBar_dirt2", content);
    layout->addWidget(dirt_block(ProgressBar_dirt2, content));
    layout->addStretch(1);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_config"));
    page->setWindowTitle(QStringLiteral("Konfiguracja"));
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox_config = make_scroll_box(QStringLiteral("ScrollBox_config"), content);
    page_layout->addWidget(ScrollBox_config);
    return page;
}

// The file line and the working options above the numbered settings; each group
// flows onto further lines where the page is narrow.
QWidget* TForm_main::build_working_options()
{
    // Built without a parent; build_advanced_page gives it one. Each name used here is expected in
    // the editor control table, since the lookup's result is used directly.
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("Panel_options"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    auto control = [&](const char* name, QWidget* parent) { return make_control(*find_editor_control(name), parent); };
    auto flow_block = [&](QWidget* parent) {
        auto* block = new QWidget(parent);
        return std::pair{block, new Flow_layout(block, 8, 6)};
    };

    auto [file_line, file_row] = flow_block(box);
    file_row->add_widget(new QLabel(QStringLiteral("Plik:"), file_line));
    Edit_file = new QLineEdit(file_line);
    Edit_file->setObjectName(QStringLiteral("Edit_file"));
    // Read-only: load_file sets the path; it is not typed.
    Edit_file->setReadOnly(true);
    Edit_file->setMinimumWidth(160);
    file_row->add_widget(Edit_file, 1);
    Button_open = new QPushButton(QStringLiteral("Odczytaj z pliku..."), file_line);
    Button_open->setObjectName(QStringLiteral("Button_open"));
    Button_save = new QPushButton(QStringLiteral("Zapisz do pliku..."), file_line);
    Button_save->setObjectName(QStringLiteral("Button_save"));
    file_row->add_widget(Button_open);
    file_row->add_widget(Button_save);
    layout->addWidget(file_line);

    auto [choices, choice_row] = flow_block(box);
    auto* on_connect_block = new QWidget(choices);
    auto* on_connect = new QVBoxLayout(on_connect_block);
    on_connect->setContentsMargins(0, 0, 0, 0);
    on_connect->setSpacing(3);
    // The on-connect choices new_detector reads, stacked in one column.
    for (const char* name : {"RadioButton_read_on_connect", "RadioButton_send_on_connect", "RadioButton_no_action"})
        on_connect->addWidget(control(name, on_connect_block));
    choice_row->add_widget(on_connect_block, 1);

    auto* reading_block = new QWidget(choices);
    auto* reading = new QVBoxLayout(reading_block);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(3);
    // The reading options: dust, temperature check and CRC, read by the commands and the runner
    // through the model.
    for (const char* name : {"CheckBox_read_dust", "CheckBox_ignore_temperature", "CheckBox_ignore_crc"})
        reading->addWidget(control(name, reading_block));
    auto* cmpl = new QHBoxLayout;
    cmpl->addWidget(new QLabel(QStringLiteral("CMPL"), reading_block));
    // CMPL value and its automatic box share one line under the reading options.
    cmpl->addWidget(control("CSpinEdit_CL", reading_block));
    cmpl->addWidget(control("CheckBox_auto_cmpl", reading_block), 1);
    reading->addLayout(cmpl);
    choice_row->add_widget(reading_block, 1);
    layout->addWidget(choices);

    // The advanced page's dirt bar; show_dirt sets it together with ProgressBar_dirt2.
    ProgressBar_dirt = dirt_bar("ProgressBar_dirt", box);
    layout->addWidget(dirt_block(ProgressBar_dirt, box));

    // The three fields stay together, under the caption where the page is narrow.
    auto [ident_line, ident] = flow_block(box);
    ident->add_widget(new QLabel(QStringLiteral("Identyfikator produkcyjny:"), ident_line));
    auto* fields = new QWidget(ident_line);
    auto* fields_row = new QHBoxLayout(fields);
    fields_row->setContentsMargins(0, 0, 0, 0);
    // The three production code fields are read-only and bound as text; update_2 fills edit_code
    // from the runner.
    for (auto name : {Editor_model::edit_code, Editor_model::edit_code2, Editor_model::edit_code3}) {
        auto* edit = new QLineEdit(fields);
        edit->setObjectName(QString::fromLatin1(name.data(), int(name.size())));
        edit->setReadOnly(true);
        edit->setFixedWidth(80);
        view_->bind_text(edit);
        fields_row->addWidget(edit);
    }
    ident->add_widget(fields);
    layout->addWidget(ident_line);
    return box;
}

QWidget* TForm_main::build_advanced_page()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Panel_adv"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    QWidget* options = build_working_options();
    // options was built without a parent, so it is given content before it goes into the layout.
    options->setParent(content);
    layout->addWidget(options);
    layout->addSpacing(6);
    // Breaks between the groups: sensors, ROP, currents and events, output W,
    // addresses, alarm, relay and currents, signalling, operating mode.
    const std::set<int> group_starts{9, 12, 19, 21, 24, 29, 34, 42};
    for (const auto& [number, controls] : numbered_rows(Editor_page::advanced)) {
        if (group_starts.count(number))
            layout->addWidget(separator(content));
        layout->addWidget(make_row(controls, content));
    }
    layout->addStretch(1);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_adv"));
    page->setWindowTitle(QStringLiteral("Zaawansowane"));
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox_adv = make_scroll_box(QStringLiteral("ScrollBox_adv"), content);
    page_layout->addWidget(ScrollBox_adv);
    return page;
}

} // namespace kw
