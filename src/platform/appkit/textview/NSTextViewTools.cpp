// The text view's tools as messages: the inspector bar and the ruler, copying and pasting rulers
// and fonts, the find interfaces, the font panel setting, the spelling and substitution switches,
// speech, and kill and yank. Each tool is a class of its own attached to the editor (or to its
// scroll view's frame); this file only binds the selectors.

#include "platform/appkit/panels/FindBar.h"
#include "platform/appkit/panels/InspectorBar.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/panels/RulerView.h"
#include "platform/appkit/textview/SpellChecker.h"
#include "platform/appkit/panels/TextPanels.h"
#include "platform/appkit/textview/TextSubstitutions.h"
#include "platform/appkit/textview/TextViewSpeech.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/objc/Class.h"

namespace appkit {

namespace {

// Binds tool selectors to NSTextView by adding small functions to its class, none of which keeps
// state of its own. A message reaches the text view, which hands over its editor through widget(),
// and the tool attached to that editor does the work. Most switches follow one pattern: the setter
// gets the tool through `of`, while the getter looks it up with `find` and answers NO when there
// is none. The font panel setting has no tool object and is kept as a property on the editor,
// under the name below.
const char* kUsesFontPanel = "velmarinUsesFontPanel";

// Answers whether a bar or ruler is switched on within its frame. A null strip, which is what a
// failed `find` gives, counts as not shown, so callers pass the result straight in.
bool visibleInFrame(const QWidget* strip) {
    // isVisibleTo is asked instead of isVisible because isVisible is also false while the window
    // is hidden. A ruler switched on before its window is shown answers YES here, where isVisible
    // would answer NO.
    return strip && strip->isVisibleTo(strip->parentWidget());
}

// Shared by setRulerVisible: and toggleRuler:, so both follow the same rule for a view whose
// editor is gone.
void setRulerShown(TextViewWidget* view, bool on) {
    if (!view) return;
    // The flag also picks the lookup: `of` for showing, `find` for hiding. Hiding the ruler of a
    // view that has none therefore does nothing, instead of asking for a ruler just to hide it.
    if (RulerView* ruler = on ? RulerView::of(view) : RulerView::find(view)) ruler->setVisible(on);
}

// Reads one switch straight from TextSubstitutions. The two smart insert and delete getters both
// come here with the same feature, so their answers cannot differ.
bool substitution(const NSTextView& v, TextSubstitutions::Feature feature) {
    return TextSubstitutions::isOn(v.widget(), feature);
}

void setSubstitution(NSTextView& v, TextSubstitutions::Feature feature, bool on) {
    // `of` is used for switching off as well as on, and a null result drops the request silently.
    if (TextSubstitutions* s = TextSubstitutions::of(v.widget())) s->setEnabled(feature, on);
}

// The tag of a find action's sender; a sender without one (nil included) asks for the find
// interface.
int findTag(objc::Id sender) {
    // The selector is looked up on the first call and kept for later ones.
    static const objc::Sel tagSel = objc::NSSelectorFromString("tag");
    // The order matters: nil is ruled out before the object is asked, and `tag` is sent only to an
    // object that answers it.
    if (!sender || !objc::respondsToSelector(sender, tagSel)) return FindShowInterface;
    // The number is not checked against the known find actions here; performAction receives it as
    // the sender gave it.
    return static_cast<int>(objc::send(sender, tagSel).asInt());
}

} // namespace

// In each binding the selector and the function must agree: a name ending in a colon takes one
// argument after the view, a name without one takes only the view.
void registerTextViewToolSelectors() {
    using F = TextSubstitutions::Feature;
    objc::ClassBuilder<NSTextView> cls("NSTextView", "NSResponder");
    // Inspector bar and ruler.
    cls.method("setUsesInspectorBar:",
               [](NSTextView& v, bool on) {
                   // The editor pointer is null once the editor is gone, so it is tested before
                   // either lookup.
                   TextViewWidget* view = v.widget();
                   if (!view) return;
                   if (InspectorBar* bar = on ? InspectorBar::of(view) : InspectorBar::find(view))
                       bar->setVisible(on);
               })
        .method("usesInspectorBar",
                [](NSTextView& v) { return visibleInFrame(InspectorBar::find(v.widget())); })
        .method("setRulerVisible:", [](NSTextView& v, bool on) { setRulerShown(v.widget(), on); })
        .method("isRulerVisible",
                [](NSTextView& v) { return visibleInFrame(RulerView::find(v.widget())); })
        .method("toggleRuler:",
                [](NSTextView& v, objc::Id) {
                    // The new state is the opposite of what is shown now. With no ruler yet,
                    // visibleInFrame gives false, so the first toggle shows one; the next finds it
                    // visible and hides it.
                    setRulerShown(v.widget(), !visibleInFrame(RulerView::find(v.widget())));
                })
        .method("copyRuler:", [](NSTextView& v, objc::Id) { copyRulerOf(v.widget()); })
        .method("pasteRuler:", [](NSTextView& v, objc::Id) { pasteRulerInto(v.widget()); })
        .method("copyFont:", [](NSTextView& v, objc::Id) { copyFontOf(v.widget()); })
        .method("pasteFont:", [](NSTextView& v, objc::Id) { pasteFontInto(v.widget()); });
    // Find.
    cls.method("setUsesFindBar:",
               [](NSTextView& v, bool on) {
                   // Unlike the inspector bar, switching off also goes through `of`.
                   if (TextFinder* f = TextFinder::of(v.widget())) f->setUsesFindBar(on);
               })
        .method("usesFindBar",
                [](NSTextView& v) {
                    // `find` keeps the question free of side effects: a view without a finder
                    // answers NO.
                    const TextFinder* f = TextFinder::find(v.widget());
                    return f && f->usesFindBar();
                })
        .method("setUsesFindPanel:",
                [](NSTextView& v, bool on) {
                    if (TextFinder* f = TextFinder::of(v.widget())) f->setUsesFindPanel(on);
                })
        .method("usesFindPanel",
                [](NSTextView& v) {
                    const TextFinder* f = TextFinder::find(v.widget());
                    return f && f->usesFindPanel();
                })
        .method("setIncrementalSearchingEnabled:",
                [](NSTextView& v, bool on) {
                    if (TextFinder* f = TextFinder::of(v.widget()))
                        f->setIncrementalSearchingEnabled(on);
                })
        .method("isIncrementalSearchingEnabled",
                [](NSTextView& v) {
                    const TextFinder* f = TextFinder::find(v.widget());
                    return f && f->isIncrementalSearchingEnabled();
                })
        .method("performFindPanelAction:", [](NSTextView& v, objc::Id sender) {
            // The sender is asked for its tag only when there is a finder. A nil sender leads to
            // FindShowInterface.
            if (TextFinder* f = TextFinder::of(v.widget())) f->performAction(findTag(sender));
        });
    // The font panel is shown by the font manager; the text view keeps the setting, on until it
    // is switched off. The panel works only on text views that use it.
    cls.method("setUsesFontPanel:",
               [](NSTextView& v, bool on) {
                   // The setting lives on the editor and goes away with it; the text view object
                   // has no copy.
                   if (v.widget()) v.widget()->setProperty(kUsesFontPanel, on);
               })
        .method("usesFontPanel", [](NSTextView& v) {
            // Without an editor the answer is NO, although the setting is otherwise on by default.
            if (!v.widget()) return false;
            const QVariant on = v.widget()->property(kUsesFontPanel);
            // An invalid value means the property was never set, which counts as on. Never set
            // gives YES, set to false gives a valid value and NO, set to true gives YES.
            return !on.isValid() || on.toBool();
        });
    // Spelling and substitutions.
    cls.method("setContinuousSpellCheckingEnabled:",
               [](NSTextView& v, bool on) {
                   // Continuous spelling belongs to SpellChecker, not to the TextSubstitutions
                   // features below. Switching on checks the visible text at once; switching off
                   // stops the pending check and clears the underlines; repeating the current
                   // state does nothing.
                   if (SpellChecker* s = SpellChecker::of(v.widget())) s->setEnabled(on);
               })
        .method("isContinuousSpellCheckingEnabled",
                [](NSTextView& v) {
                    const SpellChecker* s = SpellChecker::find(v.widget());
                    // No checker answers NO, the same as a newly made one, which starts switched
                    // off.
                    return s && s->isEnabled();
                })
        .method("setAutomaticSpellingCorrectionEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::SpellingCorrection, on); })
        .method("isAutomaticSpellingCorrectionEnabled",
                [](NSTextView& v) { return substitution(v, F::SpellingCorrection); })
        .method("setAutomaticTextReplacementEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::TextReplacement, on); })
        .method("isAutomaticTextReplacementEnabled",
                [](NSTextView& v) { return substitution(v, F::TextReplacement); })
        .method("setAutomaticQuoteSubstitutionEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::QuoteSubstitution, on); })
        .method("isAutomaticQuoteSubstitutionEnabled",
                [](NSTextView& v) { return substitution(v, F::QuoteSubstitution); })
        .method("setAutomaticDashSubstitutionEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::DashSubstitution, on); })
        .method("isAutomaticDashSubstitutionEnabled",
                [](NSTextView& v) { return substitution(v, F::DashSubstitution); })
        .method("setSmartInsertDeleteEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::SmartInsertDelete, on); })
        .method("smartInsertDeleteEnabled",
                [](NSTextView& v) { return substitution(v, F::SmartInsertDelete); })
        .method("isSmartInsertDeleteEnabled",
                [](NSTextView& v) { return substitution(v, F::SmartInsertDelete); })
        .method("setAutomaticLinkDetectionEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::LinkDetection, on); })
        .method("isAutomaticLinkDetectionEnabled",
                [](NSTextView& v) { return substitution(v, F::LinkDetection); })
        .method("setGrammarCheckingEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::GrammarChecking, on); })
        .method("isGrammarCheckingEnabled",
                [](NSTextView& v) { return substitution(v, F::GrammarChecking); })
        .method("setAutomaticDataDetectionEnabled:",
                [](NSTextView& v, bool on) { setSubstitution(v, F::DataDetection, on); })
        .method("isAutomaticDataDetectionEnabled",
                [](NSTextView& v) { return substitution(v, F::DataDetection); });
    // Speech: the sender is not read; the view speaks its selection or its whole text.
    cls.method("startSpeaking:", [](NSTextView& v, objc::Value) { startSpeaking(v.widget()); })
        .method("stopSpeaking:", [](NSTextView&, objc::Value) { stopSpeaking(); });
    // Kill and yank.
    cls.method("yank:",
               [](NSTextView& v, objc::Id) {
                   // This test and the two below make the message do nothing once the editor is
                   // gone, since the call goes directly to the editor.
                   if (v.widget()) v.widget()->yank();
               })
        .method("deleteToEndOfParagraph:", [](NSTextView& v, objc::Id) {
            if (v.widget()) v.widget()->killToEndOfParagraph();
        })
        .method("complete:", [](NSTextView& v, objc::Id) {
            if (v.widget()) v.widget()->complete();
        });
    // The panels.
    cls.method("orderFrontTablePanel:",
               [](NSTextView& v, objc::Id) { showTextPanel(v.widget(), TextPanelKind::Table); })
        .method("orderFrontLinkPanel:",
                [](NSTextView& v, objc::Id) { showTextPanel(v.widget(), TextPanelKind::Link); })
        .method("orderFrontListPanel:",
                [](NSTextView& v, objc::Id) { showTextPanel(v.widget(), TextPanelKind::List); })
        .method("orderFrontSpacingPanel:",
                [](NSTextView& v, objc::Id) { showTextPanel(v.widget(), TextPanelKind::Spacing); });
}

} // namespace appkit
