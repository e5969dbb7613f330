// Linked into every program of a sanitizer build: the tests start many of them with an emptied
// environment, so the options travel inside the programs rather than in ASAN_OPTIONS.

extern "C" {

const char* __asan_default_options() {
  // libxkbcommon-x11 copies X atom names with strndup from a reply that holds no NUL, which
  // the runtime's strndup takes for a read past the reply.
  return "detect_leaks=1:check_initialization_order=1:intercept_strndup=0";
}

const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

// Leaks of libraries that are not ours, left at exit; named in the file beside this one.
const char* __lsan_default_options() {
  return "suppressions=" LT_LSAN_SUPPRESSIONS;
}

}
