# Tests that read the name service run under nss_wrapper: Debian's base-passwd masters and the
# test users of support/nss, in files written here. LT_NSS_WRAPPER_ENV is the environment for
# lt_test's ENV; empty where libnss-wrapper is missing (those tests then skip).
set(LT_NSS_DIR ${CMAKE_BINARY_DIR}/tests/nss)
foreach(db passwd group)
  file(READ /usr/share/base-passwd/${db}.master master)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/nss/users.${db} users)
  file(WRITE ${LT_NSS_DIR}/${db} "${master}${users}")
endforeach()
find_library(LT_NSS_WRAPPER nss_wrapper)
set(LT_NSS_WRAPPER_ENV "")
if(LT_NSS_WRAPPER)
  # Without RTLD_DEEPBIND, which the sanitizers' runtime cannot live with.
  set(LT_NSS_WRAPPER_ENV LD_PRELOAD=${LT_NSS_WRAPPER} NSS_WRAPPER_DISABLE_DEEPBIND=1
                         NSS_WRAPPER_PASSWD=${LT_NSS_DIR}/passwd
                         NSS_WRAPPER_GROUP=${LT_NSS_DIR}/group)
endif()
