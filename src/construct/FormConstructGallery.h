#pragma once

#include <QFont>
#include <string>
#include <vector>

#include "construct/FormConstructFrame.h"

class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QToolBar;

namespace quorbel {

// One construction method of a gallery dialog: its toolbar button and the kinds of its slots.
struct GalleryMethod {
    int32_t toolTipId;
    int16_t kind0;
    int16_t kind1;
    const char* iconKey;  // the button's picture (MethodIcons)
};

// A control position in twips.
struct TwipsPlace {
    double left, top, width, height;
};

// Everything in which the gallery dialogs differ from each other, apart from their
// instructions and their own extra controls.
struct GalleryDesign {
    const char* formName;
    int32_t helpContextId;
    int32_t captionId;
    double width, height;  // the dialog's outer size at design
    TwipsPlace lblMethod, tbGallery, fraData;
    // Slot controls in fraData: titles at (slotLeft, titleTop), displays at (slotLeft or
    // displayLeft, displayTop) 3000 x displayHeight, buttons at buttonLeft.
    double titleTop, displayTop;
    double slotLeft[2], buttonLeft[2];
    double displayLeft[2] = {0, 0};  // 0: in line with the title
    double displayHeight = 315;
    // circle: the displays are text boxes txtFeature(i), locked unless they take a typed
    // value; the others show bordered labels lblFeature(i).
    bool textBoxDisplays = false;
    std::vector<GalleryMethod> methods;
    std::vector<int16_t> knownKinds;       // kind codes this dialog acts on
    int16_t minimumPoints = 0;             // N of the multi-point method 1; 0 for none
    double resizedToolbarHeight = 0;       // height set by the deferred click; 0: no cmdResize
    bool postsResize = false;              // Form_Load and Form_Activate post a click of cmdResize
    bool slot0KeepsRefFrame = false;       // width: slot 0 keeps the reference-frame tab
    bool lineKindRestricted = true;        // point: a line-like slot offers the whole frame
    bool warnsSameFeature = true;          // circle: no same-feature warning
    bool refreshesAfterSelection = false;  // point, width: query once more after a selection
    double slotButtonExtraWidth = 0;       // line, plane, circle: slot buttons 45 twips wider
};

// The frame of the dialogs that offer a choice of construction methods in a toolbar and take
// the inputs in two feature slots or, for a multi-point method, in a point set.
class FormConstructGallery : public FormConstructFrame {
    Q_OBJECT

  public:
    explicit FormConstructGallery(const GalleryDesign& design);

    int16_t Method() const { return ConstructionMethod(); }
    int16_t SlotKind(int slot) const { return slotKind_[slot]; }
    int16_t PointCount() const { return pointCount_; }
    bool Picked() const { return picked_; }
    const std::shared_ptr<VariantArray>& PointSet() const { return pointSet_; }
    // The text a slot's display shows.
    std::string SlotText(int slot) const;
    bool SlotEmpty(int slot) const;

  protected:
    void LoadCaptions() override;
    void RegisterWithScreenRes() override;
    void SetUpFeatureSlots() override;
    void ShowFeatureInSlot(int slot, const std::string& name) override;
    QWidget* DataFrame() const override;
    void Form_Activate() override;

    // The dialog-specific step of a method change: the slot kinds and the layout. The default
    // sets the kinds of the gallery table and switches between the multi-point and the
    // two-slot layouts.
    virtual void MethodChosen(int16_t method);
    virtual void UpdateOkButton();
    // Extra layout after the common one (the point dialog's axis controls).
    virtual void LayOutExtras() {}
    // The text of the slot's display control.
    virtual QString DisplayText(int slot) const;
    virtual void SetDisplayText(int slot, const QString& text);
    // A typed-value slot (kind -1) takes a number instead of a feature: its box is emptied
    // where a feature slot would be filled.
    virtual void EmptyValueBox(int slot) {}

    bool IsMultiPointMethod() const;
    void SetSlotKinds(int16_t kind0, int16_t kind1);
    void SetAllowedTypesOf(int16_t kind);
    void FillSlotsFromLatest(int16_t kind0, int16_t kind1);
    void FillPointSetFromLatest();
    void ApplyMultiPointLayout();
    void ApplyTwoSlotLayout();
    // "PT A,B": the mnemonic with both slots' display texts.
    std::string TwoSlotInstruction(const std::string& mnemonic) const;
    // "CB INTERNAL", one "BM INTERNAL," per point of the set, then the build instruction.
    std::vector<std::string> PointSetInstructions(const std::string& build) const;

    const GalleryDesign& Design() const { return design_; }
    QGroupBox* Frame() const { return fraData_; }
    QLabel* MethodLabel() const { return lblMethod_; }
    QToolBar* Toolbar() const { return tbGallery_; }
    QPushButton* FeatureButton(int slot) const { return cmdFeature_[slot]; }
    // The slot's display control: lblFeature(i), or txtFeature(i) with textBoxDisplays.
    QWidget* FeatureDisplay(int slot) const { return display_[slot]; }
    QLabel* FeatureTitle(int slot) const { return lblFeatureTitle_[slot]; }
    const QString& EmptySlotText() const { return emptySlotText_; }

  private slots:
    void tbGallery_ButtonClick(int index);
    void cmdFeature_Click(int index);
    void cmdResize_Click();

  private:
    void CreateSlots();
    void CreateToolbar();
    void LayOutSlots();
    void FillSlot(int slot, int16_t feature);
    void ClearSlot(int slot);
    void ShowPointSetCaption(int32_t id, int16_t count);
    void RestrictReferenceFrame(Dispatch& select, int16_t slot) const;
    void RestrictMeasureGallery(Dispatch& select, int16_t kind) const;
    int16_t InvokeSelection(Dispatch& select, int16_t slot);
    void AfterSelection(int16_t slot, int16_t result);
    bool KnowsKind(int16_t kind) const;

    GalleryDesign design_;
    QLabel* lblMethod_;
    QToolBar* tbGallery_;
    QActionGroup* methodGroup_;
    std::vector<QAction*> methodButtons_;  // index 0 is button 1
    QGroupBox* fraData_;
    QLabel* lblFeatureTitle_[2];
    QWidget* display_[2];
    QFont displayFont_[2];  // as laid out; a text too long for the display shrinks from it
    QPushButton* cmdFeature_[2];
    QPushButton* cmdResize_ = nullptr;

    QString emptySlotText_;
    int16_t slotKind_[2] = {1, 1};
    std::shared_ptr<VariantArray> pointSet_;
    int16_t pointCount_ = 0;
    bool picked_ = false;
};

}  // namespace quorbel
