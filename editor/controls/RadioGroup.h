// SPDX-License-Identifier: GPL-2.0-or-later
// Switches that stand for one value together: the member whose index is trunc((count - 1) x value) is on
// and takes no clicks, every other member is off and takes clicks. All operations CT.
#pragma once

class CControl;

class RadioGroup {
public:
    static constexpr int kMaxMembers = 16;

    // Adds a switch (up to 16; further ones are ignored).
    void add(CControl* member);
    // The member's index, or -1 when it is not in the group.
    int indexOf(const CControl* member) const;
    // A click on `member`: the group value becomes its index / (count - 1) and the members follow. False
    // when it is not a member.
    bool clicked(const CControl* member);
    // Sets the group value and the members' states from it.
    void setValue(float value);
    float getValue() const { return value; }
    int getCount() const { return count; }
    CControl* member(int index) const { return index >= 0 && index < count ? members[index] : nullptr; }
    // No members, value 0.
    void clear();

private:
    void apply();

    CControl* members[kMaxMembers] = {};
    int count = 0;
    float value = 0.0f;
};
