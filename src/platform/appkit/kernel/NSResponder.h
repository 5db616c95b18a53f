#pragma once
// The responder: an object in the chain that actions travel along, from the focused view through
// its enclosing views and the window to the application.

#include "platform/objc/Class.h"

namespace appkit {

class NSResponder : public objc::Object {
  public:
    static objc::Class* classObject();

    // The responder set with setNextResponder:; when none was set, a responder attached to a widget
    // answers the responder of the nearest enclosing widget that has one, then the window's.
    virtual objc::Id nextResponder() const;
    // Holds no reference, as the chain only points the way.
    void setNextResponder(objc::Id next) { next_ = next; }

    // Sends the action to this responder or, when it does not answer it, to the first of its
    // next responders that does; answers whether one took it. A loop in the chain ends the walk.
    bool tryToPerform(objc::Sel action, objc::Id sender);

  private:
    friend void registerResponderClass();
    objc::Id next_ = nullptr;
};

void registerResponderClass();

} // namespace appkit
