// The popup pattern: a MenuAnim on the popup's root, found on first use; IsShow is the
// animation's state; button handlers do nothing unless the popup is shown.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "ui/MenuAnim.h"

class Popup : public tl::Component {
  public:
    MenuAnim* menuAnim() {
        if (!menuAnim_) menuAnim_ = GetComponent<MenuAnim>();
        if (!menuAnim_) menuAnim_ = gameObject()->AddComponent<MenuAnim>();
        return menuAnim_.get();
    }
    bool IsShow() { return menuAnim()->IsShow(); }

  protected:
    void RunShow(float delay = 0) { menuAnim()->Run(true, delay); }
    void RunHide(float delay = 0) { menuAnim()->Run(false, delay); }

  private:
    tl::Ref<MenuAnim> menuAnim_;
};
