/*
 * Checks Process_plan on its own: which steps are requested and done, its address and UR values,
 * and how all_done, all_requested_done and requested_step_names read these flags. Steps are
 * indexed 0 to process_step_count - 1 in a fixed order. init takes one request flag per step in
 * that order, then the address and the UR.
 */
#include <gtest/gtest.h>

#include "production/Process_plan.hpp"

namespace kw {
namespace {

using S = Process_step;

TEST(Process_plan, StartsWithNothingRequestedAndTheDefaultValues)
{
    const Process_plan plan;
    for (int i = 0; i < process_step_count; ++i) {
        EXPECT_FALSE(plan.requested(S(i)));
        EXPECT_FALSE(plan.done(S(i)));
    }
    EXPECT_EQ(plan.ur(), 600);
    EXPECT_EQ(plan.address(), 1);
    EXPECT_TRUE(plan.all_done());
}

// Sets each argument alone, with every step first marked done. This proves that argument i maps to
// step i and that init clears all done flags.
TEST(Process_plan, InitTakesTheStepsInTheirFixedOrderAndClearsDone)
{
    for (int i = 0; i < process_step_count; ++i) {
        bool w[process_step_count] = {};
        w[i] = true;
        Process_plan plan;
        for (int k = 0; k < process_step_count; ++k)
            plan.mark_done(S(k));
        plan.init(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], 17, 450);
        for (int k = 0; k < process_step_count; ++k) {
            EXPECT_EQ(plan.requested(S(k)), k == i) << "argument " << i << ", step " << k;
            EXPECT_FALSE(plan.done(S(k)));
        }
        EXPECT_EQ(plan.address(), 17);
        EXPECT_EQ(plan.ur(), 450);
    }
}

struct All_done_case {
    S step;
    bool done;
    bool all_done;
    bool all_requested_done;
};

// all_done looks only at the first eight steps, so an undone read_config or write_config still
// leaves it true. all_requested_done looks at every requested step.
TEST(Process_plan, AllDoneCountsTheFirstEightStepsOnly)
{
    const All_done_case cases[] = {
        {S::read_address, false, false, false}, {S::read_address, true, true, true},
        {S::read_t, false, false, false},       {S::write_ur, false, false, false},
        {S::read_config, false, true, false},   {S::write_config, false, true, false},
        {S::write_config, true, true, true},
    };
    for (const auto& c : cases) {
        Process_plan plan;
        plan.set_requested(c.step, true);
        if (c.done)
            plan.mark_done(c.step);
        EXPECT_EQ(plan.all_done(), c.all_done) << process_step_name(c.step);
        EXPECT_EQ(plan.all_requested_done(), c.all_requested_done) << process_step_name(c.step);
    }
}

// A done flag on an unrequested step neither helps nor hurts all_done. clear_all_done also drops
// the done flags of requested steps.
TEST(Process_plan, DoneOfAStepNotRequestedDoesNotMatter)
{
    Process_plan plan;
    plan.set_requested(S::read_ur, true);
    plan.mark_done(S::read_address);
    EXPECT_FALSE(plan.all_done());
    plan.mark_done(S::read_ur);
    plan.clear_done(S::read_address);
    EXPECT_TRUE(plan.all_done());
    plan.clear_all_done();
    EXPECT_FALSE(plan.done(S::read_ur));
}

// Names come in step order, not request order; with true only the done ones are listed.
TEST(Process_plan, StepNamesListTheRequestedStepsInOrder)
{
    Process_plan plan;
    EXPECT_TRUE(plan.requested_step_names(false).empty());
    plan.set_requested(S::write_config, true);
    plan.set_requested(S::read_address, true);
    plan.set_requested(S::read_t, true);
    plan.mark_done(S::read_t);
    plan.mark_done(S::read_u0); // not requested: never listed
    using Names = std::vector<std::string>;
    EXPECT_EQ(plan.requested_step_names(false), (Names{"read_address", "read_t", "write_config"}));
    EXPECT_EQ(plan.requested_step_names(true), (Names{"read_t"}));
}

} // namespace
} // namespace kw
