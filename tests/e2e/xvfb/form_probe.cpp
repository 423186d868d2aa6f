// Shows a small form of every kind of control in the form dialog over a real window (a
// red 160 x 120 window) and reports what the dialog tells its handler, one line each:
// "changed NAME VALUE", "pressed NAME", "tick" (the first only); then "result ok|cancel|
// quit", the form's values ("value NAME VALUE", a button's "caption NAME TEXT") and,
// when the game window's close request is still queued for the engine afterwards,
// "close request". Prints "ready" when the dialog is about to open. Exit 77 when the
// platform has no form dialog (not on X11), 1 when no window could be made.
//
// The handler does what a real one does to the form: unticking "bgmOn" disables the
// volume's scale, "bgmPlay" toggles its caption between 再生 and 停止, the first tick
// writes "tick" into the "os" label.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace {

using namespace velmira::platform;

FormControl control(FormControlKind kind, std::string name, std::string label, int32_t value,
                    std::string text = {}) {
    FormControl c;
    c.kind = kind;
    c.name = std::move(name);
    c.label = std::move(label);
    c.value = value;
    c.text = std::move(text);
    return c;
}

FormControl slider(std::string name, std::string label, int32_t maximum, int32_t value,
                   std::string low, std::string high) {
    FormControl c = control(FormControlKind::Slider, std::move(name), std::move(label), value);
    c.maximum = maximum;
    c.minimumText = std::move(low);
    c.maximumText = std::move(high);
    return c;
}

FormControl choices(FormControlKind kind, std::string name, std::string label, int32_t value,
                    std::vector<FormOption> options) {
    FormControl c = control(kind, std::move(name), std::move(label), value);
    c.options = std::move(options);
    return c;
}

Form makeForm() {
    Form form;
    form.title = "コンフィグ";
    form.okText = "OK";
    form.cancelText = "キャンセル";

    FormControl volume = slider("bgmVolume", "", 100, 80, "ＭＩＮ", "ＭＡＸ");
    volume.sameRow = true;
    FormControl play = control(FormControlKind::Button, "bgmPlay", "", 0, "再生");
    play.sameRow = true;
    form.pages.push_back(FormPage{
        "基本設定",
        {FormGroup{"テキスト",
                   {slider("speed", "未読メッセージ", 4, 2, "おそい", "はやい"),
                    choices(FormControlKind::Radio, "font", "フォント", 0,
                            {{0, "混合"}, {1, "明朝"}, {2, "ゴシック"}})}},
         FormGroup{"サウンド",
                   {control(FormControlKind::Check, "bgmOn", "", 1, "ＢＧＭ"), volume, play}}}});

    const std::vector<FormOption> keyActions = {
        {4, "文章送り"}, {12, "メッセージ消去"}, {14, "オートモード"}};
    FormControl f11 = choices(FormControlKind::Choice, "buttonActions[15]", "F11", 0,
                              {{0, "なし"}, {12, "メッセージ消去"}});
    f11.enabled = false;
    form.pages.push_back(FormPage{
        "入力設定",
        {FormGroup{
             "キーボード",
             {choices(FormControlKind::Choice, "buttonActions[4]", "スペース", 12, keyActions),
              f11}},
         FormGroup{"ショートカット一覧",
                   {control(FormControlKind::Label, "", "", 0,
                            "Enter / 左クリック : 文章送り\nCtrl : スキップ\nAlt+Enter : "
                            "フルスクリーン切り替え")}}}});

    FormGroup pad{"ゲームパッド",
                  {choices(FormControlKind::Choice, "buttonActions[20]", "ボタン 1", 0,
                           {{0, "なし"}, {2, "決定"}})}};
    pad.enabled = false;
    form.pages.push_back(FormPage{
        "バージョン情報",
        {FormGroup{"システム情報",
                   {control(FormControlKind::Label, "os", "ＯＳ ：", 0, "Linux"),
                    control(FormControlKind::Button, "copy", "", 0, "バージョン情報をコピー")}},
         pad}});
    return form;
}

FormControl* find(Form& form, std::string_view name) {
    for (FormPage& page : form.pages)
        for (FormGroup& group : page.groups)
            for (FormControl& c : group.controls)
                if (c.name == name) return &c;
    return nullptr;
}

class Handler final : public FormHandler {
  public:
    void changed(Form& form, std::string_view name, int32_t value) override {
        std::printf("changed %.*s %d\n", static_cast<int>(name.size()), name.data(), value);
        std::fflush(stdout);
        if (name == "bgmOn") find(form, "bgmVolume")->enabled = value != 0;
    }
    void pressed(Form& form, std::string_view name) override {
        std::printf("pressed %.*s\n", static_cast<int>(name.size()), name.data());
        std::fflush(stdout);
        if (name == "bgmPlay") {
            FormControl* play = find(form, "bgmPlay");
            play->text = play->text == "再生" ? "停止" : "再生";
        }
    }
    void tick(Form& form) override {
        if (ticks_++ == 0) {
            std::puts("tick");
            std::fflush(stdout);
            find(form, "os")->text = "tick";
        }
    }

  private:
    int ticks_ = 0;
};

} // namespace

int main() {
    SdlPlatformOptions options;
    options.vsync = false;
    SdlPlatform sdl(options);
    Window& window = sdl.window();
    constexpr int32_t kWidth = 160, kHeight = 120;
    if (!window.create(kWidth, kHeight)) return 1;
    window.show();
    std::vector<uint8_t> red(kWidth * kHeight * 3);
    for (size_t i = 2; i < red.size(); i += 3)
        red[i] = 255;
    // Let the window manager map and place the window first.
    Clock& clock = sdl.clock();
    uint32_t start = clock.now();
    Event e;
    while (clock.now() - start < 500) {
        while (sdl.events().poll(e)) {
        }
        window.present(red.data(), kWidth * 3);
        clock.sleep(10);
    }
    FormDialog* dialog = sdl.formDialog();
    if (!dialog) {
        std::puts("no form dialog");
        return 77;
    }
    Form form = makeForm();
    Handler handler;
    std::puts("ready");
    std::fflush(stdout);
    const FormResult result = dialog->run(form, handler);
    std::printf("result %s\n", result == FormResult::Ok       ? "ok"
                               : result == FormResult::Cancel ? "cancel"
                                                              : "quit");
    for (const FormPage& page : form.pages)
        for (const FormGroup& group : page.groups)
            for (const FormControl& c : group.controls) {
                if (c.kind == FormControlKind::Button)
                    std::printf("caption %s %s\n", c.name.c_str(), c.text.c_str());
                else if (!c.name.empty() && c.kind != FormControlKind::Label)
                    std::printf("value %s %d\n", c.name.c_str(), c.value);
            }
    // What the engine's loop sees next.
    start = clock.now();
    while (clock.now() - start < 300) {
        while (sdl.events().poll(e))
            if (e.type == EventType::CloseRequest) std::puts("close request");
        clock.sleep(10);
    }
    std::fflush(stdout);
    return 0;
}
