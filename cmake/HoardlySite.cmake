# The product web site (`ninja site`): static files in site/ of the build folder, built by
# scripts/build-site.sh from this repository: the version text, the language files and, when the makers'
# secret key is given, the signed program set of this build.
set(HOARDLY_RELEASE_SECRET_KEY "" CACHE FILEPATH
  "The makers' Ed25519 secret key that signs the release on the site (kept outside the repository)")
set(site_args ${CMAKE_BINARY_DIR}/site)
if(HOARDLY_RELEASE_SECRET_KEY)
  # A published program must not read its update key or certificate authority from the environment.
  if(HOARDLY_TEST_SEAMS)
    message(FATAL_ERROR "A signed release is built with -DHOARDLY_TEST_SEAMS=OFF")
  endif()
  list(APPEND site_args --sign-key ${HOARDLY_RELEASE_SECRET_KEY}
    --program $<TARGET_FILE:hoardly> $<TARGET_FILE:hoardlyctl> $<TARGET_FILE:hoardly_webview>)
endif()
add_custom_target(site
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-site.sh ${site_args}
  DEPENDS hoardly hoardlyctl hoardly_webview
  COMMENT "Building the product web site in ${CMAKE_BINARY_DIR}/site"
  VERBATIM USES_TERMINAL)
