#pragma once
#include "talvoappframework/widgets/Checkbox.h"  // base class

/// The game's checkbox: the box image, with the tick drawn over it when
/// checked. Needs the group "Game" bound before it draws.
class CCheckbox : public Talvo::Checkbox {
public:
    CCheckbox(int id, Talvo::CheckboxListener* listener);
    ~CCheckbox() override;

    void Draw(Talvo::Graphics* g) override;
};
