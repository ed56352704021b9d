#pragma once
// The found/lost reaction of one image target: shows the target's content,
// info button and camera effects when the target is found, hides them (or,
// for content that stays, shows it) when it is lost.

#include "host/host.hpp"

namespace targets {

class LostFound final : public host::Component {
public:
    host::ObjectRef myObject;
    host::ObjectRef myButtonInfo;
    host::ObjectRef AR_Camera_Effects_And_Others;
    host::ObjectRef PanelInfo_SCAN;
    bool need_ACEAO = false;
    bool OneTime = false;
    bool TryToScan = false;
    // The target's event source on the same object, looked up on creation.
    host::Ref<host::ImageTarget> doeh;

    static void describe(host::Fields<LostFound>& f);

    void Found();
    void Lost();

private:
    void on_create() override;

    host::Routine TxtUpdate();
    host::Routine GlitchEffect();

    host::Connection found_;
    host::Connection lost_;
};

}  // namespace targets
