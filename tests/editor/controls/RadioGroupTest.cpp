// SPDX-License-Identifier: GPL-2.0-or-later
// The loop / one-shot pair: exactly one member is on and refuses clicks.
#include "editor/controls/RadioGroup.h"
#include "toolkit/CControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Members are numbered in the order they are added, so loop is 0 and oneShot is 1, and the group's
// value after a click is that number. The controls are declared before the group and so are
// destroyed after it.
struct GroupOfTwo : ::testing::Test {
    CControl loop{CRect(0, 0, 10, 10)};
    CControl oneShot{CRect(20, 0, 30, 10)};
    RadioGroup group;
    GroupOfTwo() {
        group.add(&loop);
        group.add(&oneShot);
    }
    void expectOn(CControl& on, CControl& off) {
        EXPECT_EQ(on.getValue(), 1.0f);
        EXPECT_FALSE(on.getMouseEnabled());
        EXPECT_EQ(off.getValue(), 0.0f);
        EXPECT_TRUE(off.getMouseEnabled());
    }
};

} // namespace

TEST_F(GroupOfTwo, AClickedMemberSetsTheValueAndTheOtherTakesClicksAgain) {
    EXPECT_TRUE(group.clicked(&oneShot));
    EXPECT_EQ(group.getValue(), 1.0f);
    expectOn(oneShot, loop);
    EXPECT_TRUE(group.clicked(&loop));
    EXPECT_EQ(group.getValue(), 0.0f);
    expectOn(loop, oneShot);
    CControl stranger{CRect()};
    EXPECT_FALSE(group.clicked(&stranger));
    EXPECT_EQ(group.indexOf(&stranger), -1);
}

TEST_F(GroupOfTwo, AValueFromTheProgramSwitchesOneMemberOn) {
    // Fractions are not rounded: 0.99 still means loop, and 1.0 is the lowest value here that
    // means oneShot. 7 ends at the last member, -3 and NaN at the first.
    const struct {
        float value;
        bool oneShotOn;
    } cases[] = {{0.0f, false}, {0.49f, false}, {0.99f, false}, {1.0f, true},
                 {7.0f, true},  {-3.0f, false}, {NAN, false}};
    // The cases share one group, so -3 has to switch back from the oneShot that 7 left on.
    for (const auto& c : cases) {
        group.setValue(c.value);
        if (c.oneShotOn) {
            expectOn(oneShot, loop);
        } else {
            expectOn(loop, oneShot);
        }
    }
}

TEST_F(GroupOfTwo, ClearEmptiesTheGroup) {
    // Starting from 1 makes the 0 read after clear() a real reset, not a leftover.
    group.setValue(1.0f);
    group.clear();
    EXPECT_EQ(group.getCount(), 0);
    EXPECT_EQ(group.getValue(), 0.0f);
    EXPECT_EQ(group.member(0), nullptr);
    EXPECT_FALSE(group.clicked(&loop));
}
