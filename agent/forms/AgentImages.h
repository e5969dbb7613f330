#pragma once
// The agent's own 16 × 16 pictures: the viewer's list images under their keys, and the
// pictures of its navigation and toolbar buttons. Drawn on the mask colour, which the image
// list turns transparent.

#include <QImage>

#include <string>
#include <vector>

namespace ui {
class ImageList;
}

namespace agentforms {

// The keys of the viewer's image list, in the order they are added.
const std::vector<std::string>& ViewerImageKeys();

// One picture: a list key, or "save", "send", "about", "exit" of the toolbar. An unknown key
// gives the "default" picture.
QImage AgentPicture(const std::string& key);

// Adds every list key's picture.
void FillViewerImages(ui::ImageList& images);

}  // namespace agentforms
