#pragma once
// Fonts and pictures as the drawn controls hand them over late-bound: objects whose members
// are those of the standard font and picture objects.

#include "platform/com/Dispatch.h"
#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"

namespace ctlhost {

// A control's own font, late-bound: its members change the font itself.
class FontObject : public com::Dispatch {
 public:
  explicit FontObject(StdFont& font) : font_(font) {}
  StdFont& font() { return font_; }
  const com::DispatchTable& Table() const override;

 private:
  StdFont& font_;
};

// A picture handed over late-bound; its default member is the handle.
class PictureObject : public com::Dispatch {
 public:
  explicit PictureObject(Picture picture) : picture_(std::move(picture)) {}
  const Picture& picture() const { return picture_; }
  const com::DispatchTable& Table() const override;

 private:
  Picture picture_;
};

}  // namespace ctlhost
