// A handler connected through connect_guarded reports what it throws under its name,
// and the program, the sender and the other receivers of the signal go on.
#include "widgets/Exception_guard.hpp"

#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace kw {
namespace {

// The handler counts each call before throwing, so calls keeps rising even though every call
// throws.
struct Receiver : QObject {
    int calls = 0;
    void Handler_click()
    {
        ++calls;
        throw std::runtime_error("Brak odpowiedzi");
    }
};

struct Report {
    QString message;
    QString where;
    bool operator==(const Report&) const = default;
};

class Exception_guard_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each report is stored with the name the handler was connected under, so the test can
        // compare message and name together.
        Exception_guard::set_reporter([this](const QString& message, const QString& where) {
            reports.push_back({message, where});
        });
    }
    // The reporter is reset to empty so that a later report cannot write into this fixture's
    // vector after it is gone.
    void TearDown() override { Exception_guard::set_reporter({}); }

    std::vector<Report> reports;
};

TEST_F(Exception_guard_test, member_and_callable_handlers_are_reported_by_their_name_and_the_signal_goes_on)
{
    QPushButton sender;
    Receiver receiver;
    int later_slot = 0;
    connect_guarded(&sender, &QPushButton::clicked, &receiver, "Handler_click", &Receiver::Handler_click);
    // Throwing an int, not an exception object, gives the report a generic message instead of a
    // what() text.
    connect_guarded(&sender, &QPushButton::clicked, &receiver, QStringLiteral("Timer_tick"), [] { throw 7; });
    // A plain slot connected after both guarded handlers still runs on each click, so the throws
    // do not stop delivery of the signal.
    QObject::connect(&sender, &QPushButton::clicked, &receiver, [&] { ++later_slot; });

    for (int round = 1; round <= 2; ++round) {
        sender.click();
        EXPECT_EQ(receiver.calls, round);
        EXPECT_EQ(later_slot, round);
    }
    // Reports follow connection order within each click, two per click.
    const std::vector<Report> expected{{"Brak odpowiedzi", "Handler_click"},
                                       {"nieznany wyjątek", "Timer_tick"},
                                       {"Brak odpowiedzi", "Handler_click"},
                                       {"nieznany wyjątek", "Timer_tick"}};
    EXPECT_EQ(reports, expected);
}

TEST_F(Exception_guard_test, a_handler_of_a_destroyed_receiver_is_never_called)
{
    QPushButton sender;
    auto receiver = std::make_unique<Receiver>();
    connect_guarded(&sender, &QPushButton::clicked, receiver.get(), "Handler_click", &Receiver::Handler_click);
    // The receiver was the connection's context object, so after it is destroyed the click calls
    // nothing and reports nothing.
    receiver.reset();
    sender.click();
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace kw
