// The loop-module window's controls: the address check list with its menu on the
// left, the commands, the TOV39 options and the log on the right, the status bar below.
#include "widgets/Exception_guard.hpp"
#include "widgets/Wrapping_buttons.hpp"
#include "hid/Tov_options.hpp"
#include "loopmodule/TForm_tov.hpp"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kw {

namespace {

// Widths of the four status-bar panels, left to right. build pairs status_panels_[i] with entry i,
// so both arrays must keep the same four entries.
constexpr std::array<int, 4> status_panel_widths{120, 120, 120, 50};

// Creates a push button owned by parent and gives it an object name, so the button can be found by
// that name later (for example with findChild).
QPushButton* make_button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

// Creates a radio button owned by parent. Radio buttons are auto-exclusive among siblings by Qt's
// default, so two of them under one group box form a single choice.
QRadioButton* make_radio(const char* name, const char* text, QWidget* parent)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(QString::fromUtf8(name));
    return radio;
}

// The option captions are long: they wrap rather than run past the window's edge.
QCheckBox* make_check(const char* name, const char* text, QWidget* parent)
{
    auto* box = new Wrapping_check_box(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// The object name and caption come from the option's entry found by tov_option_bit. The check box
// therefore follows that bit table rather than the member's name.
QCheckBox* make_option_check(bool Tov_options::*option, QWidget* parent)
{
    const Tov_option_bit& bit = tov_option_bit(option);
    return make_check(bit.name, bit.caption, parent);
}

// The option bit's radio button is NC; NO is the bit clear.
QGroupBox* make_relay_group(const char* name, bool Tov_options::*option, QRadioButton*& nc, QRadioButton*& no,
                            const char* no_name, QWidget* parent)
{
    // The group title, the NC button's name and its caption all come from the option's bit entry.
    // Only the NO button's object name is passed in.
    const Tov_option_bit& bit = tov_option_bit(option);
    auto* group = new QGroupBox(QString::fromUtf8(bit.group), parent);
    group->setObjectName(QString::fromUtf8(name));
    auto* column = new QVBoxLayout(group);
    // nc and no are references, so these assignments fill the caller's members
    // (RadioButton_ALM_NC, RadioButton_SAB_NO, and so on). Because both buttons share the group as
    // parent, checking one unchecks the other.
    nc = make_radio(bit.name, bit.caption, group);
    no = make_radio(no_name, "NO", group);
    no->setChecked(true); // option bits clear
    column->addWidget(nc);
    column->addWidget(no);
    return group;
}

} // namespace

void TForm_tov::build()
{
    setObjectName(QStringLiteral("Form_tov"));
    setWindowTitle(QString::fromUtf8(caption));
    // The outer layout has no margins or spacing, so the status bar sits flush against the
    // window's edges. Only the body row below gets a 4-pixel margin.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 4);
    // The list goes in first, so it sits on the left at its fixed list_width.
    body->addWidget(build_list(this));

    auto* right = new QVBoxLayout;
    // The right column runs top to bottom: commands, options, progress bar, then the log.
    right->addWidget(build_commands(this));
    right->addWidget(build_options(this));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    right->addWidget(ProgressBar1);
    Memo_log = new QPlainTextEdit(this);
    Memo_log->setObjectName(QStringLiteral("Memo_log"));
    Memo_log->setReadOnly(true);
    Memo_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stretch 1 gives the log all spare height as the window grows. The same stretch on the right
    // column at 218 gives it all spare width, since the list's width is fixed.
    right->addWidget(Memo_log, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Each panel is a plain label with a fixed width. With the widths above, the panels take 120,
    // 120, 120 and 50 pixels.
    for (std::size_t i = 0; i < status_panels_.size(); ++i) {
        status_panels_[i] = new QLabel(StatusBar1);
        status_panels_[i]->setFixedWidth(status_panel_widths[i]);
        StatusBar1->addWidget(status_panels_[i]);
    }
    outer->addWidget(StatusBar1);

    build_menu();
    // The window opens at 833×651 and can then be shrunk down to 575×275, but no smaller.
    resize(client_width, client_height);
    setMinimumSize(min_client_width, min_client_height);
}

QWidget* TForm_tov::build_list(QWidget* parent)
{
    CheckListBox = new QListWidget(parent);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    CheckListBox->setFixedWidth(list_width);
    // Extended selection (shift- and ctrl-clicks) is kept separate from each item's check state. A
    // row can be selected without being checked, and the reverse.
    CheckListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With a custom context-menu policy, a right click emits customContextMenuRequested instead of
    // showing a default menu. connect_handlers answers that signal with PopupMenu_adr.
    CheckListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // Items are added in address order, so each item's row index equals its loop address, 0 to 99.
    for (int address = 0; address < address_count; ++address) {
        // The address is padded to two decimal digits, so address 7 becomes "Adres 07" and 42
        // becomes "Adres 42".
        auto* item = new QListWidgetItem(QStringLiteral("Adres %1").arg(address, 2, 10, QLatin1Char('0')));
        // ItemIsEditable is left out, so the user can check an item but cannot edit its text.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        CheckListBox->addItem(item);
    }
    return CheckListBox;
}

QWidget* TForm_tov::build_commands(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // The grid has two columns over three rows: the in-system read and write, then the present
    // read and the dust read, then the option read and write.
    Button_read_in_sys = make_button("Button_read_in_sys", "Odczytaj adresy \"w systemie\"", box);
    Button_write_in_sys = make_button("Button_write_in_sys", "Zapisz adresy \"w systemie\"", box);
    Button_read_present = make_button("Button_read_present", "Odczytaj adresy obecne", box);
    Button_read_dust = make_button("Button_read_dust", "Odczytaj zabrudzenie", box);
    // The dust button starts disabled, and connect_handlers connects no click handler to it.
    Button_read_dust->setEnabled(false);
    Button_read_options = make_button("Button_read_options", "Odczytaj opcje", box);
    Button_write_options = make_button("Button_write_options", "Zapisz opcje", box);
    grid->addWidget(Button_read_in_sys, 0, 0);
    grid->addWidget(Button_write_in_sys, 0, 1);
    grid->addWidget(Button_read_present, 1, 0);
    grid->addWidget(Button_read_dust, 1, 1);
    grid->addWidget(Button_read_options, 2, 0);
    grid->addWidget(Button_write_options, 2, 1);
    return box;
}

QWidget* TForm_tov::build_options(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* relays = new QHBoxLayout;
    // The references fill RadioButton_ALM_NC and RadioButton_ALM_NO here, and RadioButton_SAB_NC
    // and RadioButton_SAB_NO at 281.
    GroupBox_alarm = make_relay_group("GroupBox_alarm", &Tov_options::alarm_relay_nc, RadioButton_ALM_NC,
                                      RadioButton_ALM_NO, "RadioButton_ALM_NO", box);
    GroupBox1 = make_relay_group("GroupBox1", &Tov_options::fault_relay_nc, RadioButton_SAB_NC, RadioButton_SAB_NO,
                                 "RadioButton_SAB_NO", box);
    relays->addWidget(GroupBox_alarm);
    relays->addWidget(GroupBox1);
    relays->addStretch(1);
    column->addLayout(relays);

    CheckBox_autoreset = make_option_check(&Tov_options::auto_reset, box);
    CheckBox_double_alarm = make_option_check(&Tov_options::double_alarm, box);
    // Label1 is placed directly under the double-alarm check box. Its 20-pixel indent sets it off
    // as a note on that option.
    Label1 = new QLabel(QString::fromUtf8("(drugi alarm musi wystąpić w czasie od 2 do 20 sekund po resecie)"), box);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setIndent(20);
    CheckBox_alarm_delay = make_option_check(&Tov_options::alarm_delay, box);
    CheckBox_second_alarm_delay = make_option_check(&Tov_options::second_alarm_delay, box);
    CheckBox_additional_reset = make_option_check(&Tov_options::additional_reset, box);
    CheckBox_lock_malfunction = make_option_check(&Tov_options::lock_malfunction, box);
    column->addWidget(CheckBox_autoreset);
    column->addWidget(CheckBox_double_alarm);
    column->addWidget(Label1);
    column->addWidget(CheckBox_alarm_delay);
    column->addWidget(CheckBox_second_alarm_delay);
    column->addWidget(CheckBox_additional_reset);
    column->addWidget(CheckBox_lock_malfunction);
    return box;
}

void TForm_tov::build_menu()
{
    PopupMenu_adr = new QMenu(this);
    PopupMenu_adr->setObjectName(QStringLiteral("PopupMenu_adr"));
    // Adds one menu entry. A null handler leaves the action in the menu with nothing connected to
    // it.
    auto add = [this](const char* name, const char* text, void (TForm_tov::*handler)()) {
        QAction* action = PopupMenu_adr->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromUtf8(name));
        if (handler) {
            // The where text is the entry's name plus "Click", so "SelAll" becomes "SelAllClick",
            // matching the name of the handler it connects.
            connect_guarded(action, &QAction::triggered, this, QString::fromUtf8(name) + QStringLiteral("Click"), handler);
        }
    };
    add("SelAll", "Wybierz wszystkie", &TForm_tov::SelAllClick);
    add("Sel0049", "Wybierz 00-49", &TForm_tov::Sel0049Click);
    add("Sel5099", "Wybierz 50-99", &TForm_tov::Sel5099Click);
    PopupMenu_adr->addSeparator();
    add("DeSelAll", "Odrzuć wszystkie", &TForm_tov::DeSelAllClick);
    PopupMenu_adr->addSeparator();
    add("SelSel", "Wybierz zaznaczone", &TForm_tov::SelSelClick);
    add("DeSelSel", "Odrzuć zaznaczone", &TForm_tov::DeSelSelClick);
    PopupMenu_adr->addSeparator();
    add("InvSel", "Odwróć wybór", nullptr); // has no action of its own
}

void TForm_tov::connect_handlers()
{
    // Connects a button's clicked signal to its handler through connect_guarded. Each call passes
    // the handler's own name as the where text.
    auto on_click = [this](QPushButton* button, const char* where, void (TForm_tov::*handler)()) {
        connect_guarded(button, &QPushButton::clicked, this, where, handler);
    };
    on_click(Button_read_present, "Button_read_presentClick", &TForm_tov::Button_read_presentClick);
    on_click(Button_read_in_sys, "Button_read_in_sysClick", &TForm_tov::Button_read_in_sysClick);
    on_click(Button_write_in_sys, "Button_write_in_sysClick", &TForm_tov::Button_write_in_sysClick);
    on_click(Button_read_options, "Button_read_optionsClick", &TForm_tov::Button_read_optionsClick);
    on_click(Button_write_options, "Button_write_optionsClick", &TForm_tov::Button_write_optionsClick);

    // For a scroll area such as the list, the requested position is in viewport coordinates. It is
    // therefore mapped from the viewport, not from the list itself, before the menu pops up there.
    connect(CheckListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu_adr->popup(CheckListBox->viewport()->mapToGlobal(at)); });
    // A click that selects or ticks items refreshes the counts; checks set by the
    // program (reads, the menu) do not count as clicks.
    connect(CheckListBox, &QListWidget::itemSelectionChanged, this, [this] { CheckListBoxClick(); });
    // itemChanged also fires when the program calls setCheckState. setting_checks_ is true during
    // those changes, so they do not count as a click.
    connect(CheckListBox, &QListWidget::itemChanged, this, [this] {
        if (!setting_checks_)
            CheckListBoxClick();
    });
}

} // namespace kw
