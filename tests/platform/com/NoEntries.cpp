// A loadable library without any of the control entries.
extern "C" int SomethingElse() {
  return 7;
}
