/*
 * Draws the box in both states and lays the tick over it, starting 2 pixels above the widget's top
 * edge.
 */
#include "game/controls/CCheckbox.h"

#include "game/res/Res.h"
#include "talvoappframework/graphics/Graphics.h"

CCheckbox::CCheckbox(int id, Talvo::CheckboxListener* listener)
    : Checkbox(Talvo::IMAGE_CHECKBOX, Talvo::IMAGE_CHECKBOX_CHECKED, id, listener)
{
}

CCheckbox::~CCheckbox() = default;

void CCheckbox::Draw(Talvo::Graphics* g)
{
    g->DrawImage(mUncheckedImage, 0, 0);
    if (mChecked)
        g->DrawImage(mCheckedImage, 8, -2);
}
