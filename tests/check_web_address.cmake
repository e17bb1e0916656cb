# cmake -DADDRESS=... -P check_web_address.cmake: fails as the build does for
# an address the build refuses.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/WebAddress.cmake)
kodrel_check_web_address("${ADDRESS}")
