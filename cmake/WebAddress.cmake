# The web address of the about window is a build setting; only an http or
# https address with a host, written without blanks or quotes, is taken.
function(kodrel_check_web_address address)
  if(NOT address MATCHES "^https?://[A-Za-z0-9]([A-Za-z0-9._~:/?#@!$&'()*+,;=%-]*)$")
    message(FATAL_ERROR "KODREL_WEB_ADDRESS must be an http or https address, not \"${address}\"")
  endif()
endfunction()
