#pragma once
// The base of every control: a name (and an index for members of a control set), a frame given in
// the window's coordinates, the parent edges it is anchored to, visibility, enabling, tooltip and
// focus, and the Open event that the window raises before its own Open.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rt {

class Window;

// The parent edges a control keeps its distance to when the parent is resized; a control anchored
// to two opposite edges stretches.
enum Anchor : unsigned {
    AnchorNone = 0,
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
    AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom,
};

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Members of a control set carry their index for life.
    bool hasIndex() const { return index_.has_value(); }
    std::int64_t index() const { return index_.value_or(-1); }

    // Frame in the window's content coordinates (also for a control inside another control).
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double left);
    void setTop(double top);
    void setWidth(double width);
    void setHeight(double height);
    void setBounds(double left, double top, double width, double height);

    unsigned anchors() const { return anchors_; }
    void setAnchors(unsigned anchors);

    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    std::string tooltip() const;
    void setTooltip(const std::string& text);
    void setFocus();
    bool hasFocus() const;

    // Places the control in the window, inside parent when given, at its current frame; the
    // distances to the anchored edges are taken from here on.
    void embedIn(Window& window, Control* parent = nullptr);
    Window* window() const { return window_; }
    Control* parentControl() const { return parent_; }

    std::function<void()> Open;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

    // The platform's widget behind the control (the native layer's business).
    void* platformWidget() const { return widget_; }

protected:
    // The subclass makes the widget; the control owns it from here on.
    explicit Control(void* widget, std::optional<std::int64_t> index = std::nullopt);
    // Lays the control out again inside its parent's current size (called on parent resizes).
    void followParent();

private:
    friend class ControlLayout;
    void* widget_;
    std::string name_;
    std::optional<std::int64_t> index_;
    unsigned anchors_ = AnchorLeft | AnchorTop;
    bool visible_ = true;
    Window* window_ = nullptr;
    Control* parent_ = nullptr;
    // Distances to the parent's edges, taken when the control was placed or last moved by code.
    double rightGap_ = 0, bottomGap_ = 0;
    void* follower_; // watches the parent widget's size and guards the widget
};

} // namespace rt
