// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/RadioGroup.h"

#include "toolkit/CControl.h"

#include <cmath>

// Null is refused, so apply can use the first `count` pointers unchecked. A new member's state is
// left alone until the next setValue or clicked.
void RadioGroup::add(CControl* member) {
    if (member && count < kMaxMembers) {
        members[count++] = member;
    }
}

int RadioGroup::indexOf(const CControl* member) const {
    for (int i = 0; i < count; ++i) {
        if (members[i] == member) {
            return i;
        }
    }
    return -1;
}

bool RadioGroup::clicked(const CControl* member) {
    const int index = indexOf(member);
    if (index < 0) {
        return false;
    }
    // A lone member would divide by zero, hence the fixed 0. In a group of three, the middle one
    // gives 1 / 2 = 0.5, which apply turns back into index 1.
    setValue(count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f);
    return true;
}

void RadioGroup::setValue(float newValue) {
    // Kept as given: getValue returns even an out-of-range value, and only the index derived from
    // it is limited.
    value = newValue;
    apply();
}

void RadioGroup::apply() {
    if (count == 0) {
        return;
    }
    // A value outside 0..1 (or NaN) from a host still switches exactly one member on.
    const float v = std::isfinite(value) ? value : 0.0f;
    // Four members at 0.9 give trunc(2.7) = 2; the last needs the full 1.
    int on = static_cast<int>(static_cast<float>(count - 1) * v);
    on = on < 0 ? 0 : on >= count ? count - 1 : on;
    for (int i = 0; i < count; ++i) {
        if (members[i]->getValue() != (i == on ? 1.0f : 0.0f)) {
            members[i]->setValue(i == on ? 1.0f : 0.0f);
            members[i]->setDirty();
        }
        // Set even when the value already matched, as for a member added since the last call.
        members[i]->setMouseEnabled(i != on);
    }
}

// The switches are only forgotten, not deleted, and keep their last value and mouse setting.
void RadioGroup::clear() {
    for (CControl*& member : members) {
        member = nullptr;
    }
    count = 0;
    value = 0.0f;
}
