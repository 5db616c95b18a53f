#pragma once
// A control set: a named array of like controls that share their handlers and are told apart by
// the index each member carries from its construction. The set owns its members; the accessor by
// index answers nullptr for an index no member has.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rt {

template <class T> class ControlSet {
public:
    explicit ControlSet(std::string name = {}) : name_(std::move(name)) {}
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    const std::string& name() const { return name_; }

    // Makes a member with its index (the index is given to the constructor, before anything else
    // happens to the control) and names it after the set. A second member with an index already
    // taken is refused: the set answers the member it has.
    template <class... Args> T& create(std::int64_t index, Args&&... args) {
        if (T* existing = member(index)) return *existing;
        auto made = std::make_unique<T>(index, std::forward<Args>(args)...);
        made->setName(name_);
        members_.push_back(std::move(made));
        return *members_.back();
    }

    // The member with that index, or nullptr.
    T* member(std::int64_t index) const {
        for (const auto& m : members_)
            if (m->index() == index) return m.get();
        return nullptr;
    }
    T* operator()(std::int64_t index) const { return member(index); }

    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }

    // The members in the order they were made.
    template <class F> void forEach(F&& f) const {
        for (const auto& m : members_)
            f(*m);
    }

    // Binds a handler that receives the member (then the event's own arguments) to one event of a
    // member: set.bind(m, &BevelButton::Action, [this](BevelButton& b) { ... }).
    template <class Event, class Owner, class Handler>
    static void bind(T& m, Event Owner::*event, Handler handler) {
        T* self = &m;
        m.*event = [self, handler](auto&&... args) {
            return handler(*self, std::forward<decltype(args)>(args)...);
        };
    }
    // The same binding for every member made so far.
    template <class Event, class Owner, class Handler>
    void bindAll(Event Owner::*event, const Handler& handler) {
        for (const auto& m : members_)
            bind(*m, event, handler);
    }

private:
    std::string name_;
    std::vector<std::unique_ptr<T>> members_;
};

} // namespace rt
