// The program builds the production window with its other windows and hands it to
// the main window.
#include "TForm_u0_fixture.hpp"

#include "app/Launch_options.hpp"
#include "app/Program.hpp"

namespace kw::test {
namespace {

TEST(Program_production_window, IsBuiltWithTheProgramAndServesTheMainWindow)
{
    Launch_options options;
    options.simulate = true;
    Recording_dialogs dialogs;
    Program program(options, &dialogs);
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    TForm_u0* form = program.production_window();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "Form_u0");
    EXPECT_EQ(form->windowTitle(), "KRV58 Produkcja");
    EXPECT_TRUE(form->isModal());
    EXPECT_FALSE(form->isVisible());

    // Registered: stopping the main window's runner greys the production lamps too.
    form->Shape_result->set_colour(lamp_colour::red);
    program.main_window().stop_runner();
    EXPECT_EQ(form->Shape_result->brush_colour(), lamp_colour::grey);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
} // namespace kw::test
