// SPDX-License-Identifier: GPL-2.0-or-later
// A plug-in DLL whose editor is the toolkit's gallery, so that the Win32 backend is tested where it lives in
// a product: inside a library the host loads and unloads, drawing into the host's window. Each control the
// user changes is automated as the parameter of its tag (modulo the 16 parameters), the way an instrument's
// editor tells its host.
#include "formats/vst2/VstKeys.h"
#include "toolkit/CControl.h"
#include "tools/gallery/GalleryEditor.h"
#include "vst/AudioEffect.h"

#include <windows.h>

namespace {

constexpr int kParameters = 16;

class GalleryPluginEditor : public kuvaro::GalleryEditor {
public:
    explicit GalleryPluginEditor(AudioEffectX& effect) : GalleryEditor(false), effect(effect) {}
    void valueChanged(CDrawContext* context, CControl* control) override {
        GalleryEditor::valueChanged(context, control);
        effect.setParameterAutomated(control->getTag() % kParameters, control->getValue());
    }
    bool sizeWindow(int width, int height) override { return effect.sizeWindow(width, height); }

private:
    AudioEffectX& effect;
};

// The host's editor calls, handed to the gallery.
class HostEditor : public AEffEditor {
public:
    explicit HostEditor(AudioEffectX* effect) : AEffEditor(effect), gallery(*effect) {}
    bool getRect(ERect** rect) override {
        const CRect& size = gallery.getRect();
        rect_ = {0, 0, static_cast<std::int16_t>(size.height()), static_cast<std::int16_t>(size.width())};
        *rect = &rect_;
        return true;
    }
    bool open(void* parentWindow) override {
        AEffEditor::open(parentWindow);
        return gallery.open(parentWindow);
    }
    void close() override {
        gallery.close();
        AEffEditor::close();
    }
    void idle() override { gallery.idle(); }
    bool onKeyDown(VstKeyCode& host) override {
        CKeyCode key;
        return kuvaro::kitKeyOf(host, key) && gallery.onKeyDown(key);
    }
    bool onKeyUp(VstKeyCode& host) override {
        CKeyCode key;
        return kuvaro::kitKeyOf(host, key) && gallery.onKeyUp(key);
    }
    bool onWheel(float distance) override { return gallery.onWheel(distance); }

private:
    GalleryPluginEditor gallery;
    ERect rect_{};
};

class GalleryPlugin : public AudioEffectX {
public:
    explicit GalleryPlugin(audioMasterCallback host) : AudioEffectX(host, 1, kParameters) {
        setUniqueID(0x4B475931); // KGY1
        setNumOutputs(2);
        setEditor(new HostEditor(this));
    }
    void setParameter(std::int32_t index, float value) override {
        if (index >= 0 && index < kParameters) {
            values[index] = value;
        }
    }
    float getParameter(std::int32_t index) override {
        return index >= 0 && index < kParameters ? values[index] : 0.0f;
    }

private:
    float values[kParameters] = {};
};

} // namespace

extern "C" __declspec(dllexport) AEffect* VSTPluginMain(audioMasterCallback host) {
    if (!host) {
        return nullptr;
    }
    auto* plugin = new GalleryPlugin(host);
    return plugin->getAeffect();
}
