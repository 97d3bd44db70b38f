// SPDX-License-Identifier: GPL-2.0-or-later
// Reference counting of the kit's objects: a new object holds one reference; forget() drops one and deletes
// the object with the last. Objects may also be deleted directly when nobody else holds them.
#pragma once

class CBaseObject {
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    // CT.
    void remember() { ++references; }
    void forget() {
        if (--references <= 0) {
            delete this;
        }
    }
    int getNbReference() const { return references; }

private:
    int references = 1;
};
