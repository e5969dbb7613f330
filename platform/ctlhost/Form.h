#pragma once
// Forms of a program: top-level windows created on first use through one registry, unloaded
// (destroyed) on request, with a background image that their paint shows under their child
// widgets, a device context over that image, and the members a host calls by name (hWnd,
// Visible, Move, Show, hDC, Name).

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/gdi/Gdi.h"

namespace ctlhost {

class FormRegistry;

class Form : public QWidget, public com::Dispatch {
 public:
  // Forms live on the heap: Unload deletes them.
  explicit Form(std::string name, QWidget* parent = nullptr);
  ~Form() override;

  const std::string& Name() const { return name_; }
  long hWnd();
  gdi::HDC hDC() const { return dc_; }
  QImage& BackgroundImage() { return background_; }
  // Place and size in twips, 15 to the pixel.
  void MoveTwips(int left, int top, int width, int height);
  void Show();
  // Runs the unload handlers once, leaves the registry and hides the form; it is destroyed at
  // once outside the event loop, else when control is back in the loop.
  void Unload();
  void AddUnloadHandler(std::function<void()> handler);

  const com::DispatchTable& Table() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class FormRegistry;
  std::string name_;
  QImage background_;
  gdi::HDC dc_ = 0;
  std::vector<std::function<void()>> unloadHandlers_;
  FormRegistry* registry_ = nullptr;
  bool unloading_ = false;
};

// Created on first use by name; IsFormLoaded tests the exact name.
class FormRegistry {
 public:
  using Factory = std::function<Form*()>;
  FormRegistry() = default;
  ~FormRegistry();
  FormRegistry(const FormRegistry&) = delete;
  FormRegistry& operator=(const FormRegistry&) = delete;

  void Register(std::string name, Factory factory);
  // The loaded form of that name, else a new one from its factory; null for an unknown name.
  Form* Get(std::string_view name);
  bool IsFormLoaded(std::string_view name) const;
  // A form made elsewhere joins the registry.
  void Adopt(Form* form);
  std::vector<Form*> Forms() const;
  // Unloads every loaded form, first loaded first; a form destroyed on the way (by its Qt
  // parent, or by another form's unload) has left the list and is not unloaded again.
  void UnloadAll();

 private:
  friend class Form;
  void Forget(Form* form);
  std::map<std::string, Factory, std::less<>> factories_;
  std::vector<Form*> loaded_;
};

}  // namespace ctlhost
