# The release package, for the Windows cross build.
#
#   kirva_package       KIRVA_pointer-<version>-win64.zip: one folder
#                       KIRVA_pointer-<version>/ with the exe, data/, the
#                       Japanese user guide and the licence, so that
#                       extracting it anywhere makes a folder of its own;
#                       beside it SHA256SUMS, the checksums of the zip and
#                       of the exe in it
#
# It packs the pointer set of tools/pointergen/pointerset.cmake, which is
# included first.

set(KIRVA_GUIDE_NAME KIRVA_pointer.txt)
set(KIRVA_PACKAGE ${CMAKE_BINARY_DIR}/KIRVA_pointer-${PROJECT_VERSION}-win64.zip)
set(KIRVA_PACKAGE_FOLDER KIRVA_pointer-${PROJECT_VERSION})
# The licence as Windows users open it: a .txt with CR LF line ends.
set(KIRVA_LICENSE_NAME LICENSE.txt)

# The package needs the exe, whose target another directory defines, so it is
# set up once the whole project has been read.
function(kirva_add_package)
  if(NOT TARGET KIRVA_pointer)
    message(STATUS "No KIRVA_pointer target: the package target kirva_package is not defined")
    return()
  endif()
  set(guide ${KIRVA_REPO_DIR}/assets/guide/${KIRVA_GUIDE_NAME})
  set(license ${CMAKE_BINARY_DIR}/package-license/${KIRVA_LICENSE_NAME})
  configure_file(${KIRVA_REPO_DIR}/LICENSE ${license} @ONLY NEWLINE_STYLE CRLF)
  # The folder as the zip unpacks it, beside the zip and SHA256SUMS, so that
  # sha256sum -c SHA256SUMS in the build folder checks both files it names.
  set(folder ${CMAKE_BINARY_DIR}/${KIRVA_PACKAGE_FOLDER})
  set(sums ${CMAKE_BINARY_DIR}/SHA256SUMS)
  set(packer ${KIRVA_REPO_DIR}/tools/package/pack_release.py)
  # A code-signing key, when the environment names one at configure time
  # (tools/package/sign_release.py says how): the exe in the folder, and so in
  # the zip and SHA256SUMS, is then signed. Without one nothing changes, and
  # the release stays the same byte for byte. The password or PIN is read at
  # build time, by the signer alone.
  set(signer ${KIRVA_REPO_DIR}/tools/package/sign_release.py)
  set(signing_arguments "")
  set(signing_record "")
  if(NOT "$ENV{KIRVA_SIGN_PKCS12}" STREQUAL "" OR NOT "$ENV{KIRVA_SIGN_PKCS11_MODULE}" STREQUAL "")
    set(signing_arguments --name ${PROJECT_NAME})
    foreach(option IN ITEMS PKCS12 PKCS11_MODULE PKCS11_KEY PKCS11_CERT PKCS11_ENGINE URL TIMESTAMP_URL)
      set(value "$ENV{KIRVA_SIGN_${option}}")
      if(value STREQUAL "")
        continue()
      endif()
      if(option MATCHES "PKCS12|MODULE|CERT|ENGINE" AND NOT value MATCHES "^pkcs11:")
        file(REAL_PATH "${value}" value)
      endif()
      string(TOLOWER "--${option}" flag)
      string(REPLACE "_" "-" flag "${flag}")
      # A pkcs11: URI holds semicolons, which would split a CMake list.
      string(REPLACE ";" "$<SEMICOLON>" escaped "${value}")
      list(APPEND signing_arguments ${flag} "${escaped}")
      string(APPEND signing_record "KIRVA_SIGN_${option}=${value}\n")
    endforeach()
    if("$ENV{KIRVA_SIGN_TEST_SIGNATURE_WITHOUT_TIMESTAMP}" STREQUAL "yes")
      list(APPEND signing_arguments --test-signature-without-timestamp)
      string(APPEND signing_record "KIRVA_SIGN_TEST_SIGNATURE_WITHOUT_TIMESTAMP=yes\n")
    endif()
    message(STATUS "The release exe is signed with:\n${signing_record}")
  endif()
  # Signing on or off, or another key, packs again.
  set(signing_file ${CMAKE_BINARY_DIR}/release-signing.txt)
  file(CONFIGURE OUTPUT ${signing_file} CONTENT "@signing_record@" @ONLY)
  # Every time in the zip, and the exe's link time stamp, is the source's.
  set_property(TARGET KIRVA_pointer APPEND PROPERTY LINK_DEPENDS ${KIRVA_SOURCE_DATE_EPOCH_FILE})
  add_custom_command(
    OUTPUT ${KIRVA_PACKAGE} ${sums}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder} ${KIRVA_PACKAGE} ${sums}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:KIRVA_pointer> ${folder}/KIRVA_pointer.exe
    COMMAND Python3::Interpreter ${signer} --exe ${folder}/KIRVA_pointer.exe ${signing_arguments}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${KIRVA_DATA_DIR} ${folder}/data
    COMMAND ${CMAKE_COMMAND} -E copy ${guide} ${license} ${folder}
    COMMAND Python3::Interpreter ${packer} --folder ${folder} --zip ${KIRVA_PACKAGE} --sums ${sums}
            --epoch ${KIRVA_SOURCE_DATE_EPOCH} --exe KIRVA_pointer.exe
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS KIRVA_pointer $<TARGET_FILE:KIRVA_pointer> kirva_pointer_data ${KIRVA_DATA_DIR}/KIRVA_pointer.ini ${guide}
            ${license} ${packer} ${signer} ${signing_file} ${KIRVA_SOURCE_DATE_EPOCH_FILE}
    COMMENT "Packing ${KIRVA_PACKAGE} and its SHA256SUMS"
    VERBATIM
  )
  add_custom_target(kirva_package ALL DEPENDS ${KIRVA_PACKAGE} ${sums})

  add_test(NAME pointerset.package_contents
    COMMAND bash ${KIRVA_REPO_DIR}/tests/pointerset/check-package.sh ${KIRVA_PACKAGE} ${KIRVA_PACKAGE_FOLDER})

  # The release outputs, built once more elsewhere, must come out the same.
  set(toolchain ${CMAKE_TOOLCHAIN_FILE})
  cmake_path(IS_PREFIX KIRVA_REPO_DIR "${toolchain}" NORMALIZE toolchain_in_source)
  if(toolchain_in_source)
    cmake_path(RELATIVE_PATH toolchain BASE_DIRECTORY ${KIRVA_REPO_DIR})
  endif()
  cmake_path(GET KIRVA_PACKAGE FILENAME package_name)
  cmake_path(RELATIVE_PATH KIRVA_OUT_DIR BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE out_dir)
  # A signed zip differs on every signing; its exe without the signature is
  # the reproducible one (release.signing_* show it).
  set(reproducible_outputs ${out_dir}/KIRVA_pointer.exe)
  if(NOT signing_arguments)
    list(APPEND reproducible_outputs ${package_name} SHA256SUMS)
  endif()
  add_test(NAME release.reproducible
    COMMAND bash ${KIRVA_REPO_DIR}/tests/release/check-reproducible.sh ${KIRVA_REPO_DIR} ${CMAKE_BINARY_DIR}
            ${KIRVA_SOURCE_DATE_EPOCH} ${CMAKE_GENERATOR} "${CMAKE_BUILD_TYPE}" ${toolchain}
            ${reproducible_outputs})
  # Its build runs four jobs: ctest counts them, so that the Wine cases beside
  # it are not starved.
  set_tests_properties(release.reproducible PROPERTIES LABELS release TIMEOUT 900 PROCESSORS 4)

  # Debian 12's osslsigncode 2.5, the oldest the signer supports, for the
  # signing tests to sign with beside this machine's.
  set(old_osslsigncode ${CMAKE_BINARY_DIR}/osslsigncode-2.5)
  add_test(NAME release.osslsigncode_2.5
    COMMAND bash ${KIRVA_REPO_DIR}/tests/release/fetch-osslsigncode-2.5.sh ${old_osslsigncode})
  set_tests_properties(release.osslsigncode_2.5 PROPERTIES
    LABELS release TIMEOUT 180 FIXTURES_SETUP kirva_old_osslsigncode)
  # A release signed with throwaway keys, from a PKCS#12 file and from a
  # SoftHSM2 token, and time-stamped, verifies, and is the unsigned release
  # once its signature is removed; the secret leaks nowhere.
  foreach(kind IN ITEMS pkcs12 pkcs11)
    add_test(NAME release.signing_${kind}
      COMMAND bash ${KIRVA_REPO_DIR}/tests/release/check-signing.sh ${kind} ${CMAKE_BINARY_DIR}
              ${KIRVA_PACKAGE_FOLDER} ${out_dir}/KIRVA_pointer.exe ${KIRVA_SOURCE_DATE_EPOCH} ${Python3_EXECUTABLE}
              ${old_osslsigncode})
    set_tests_properties(release.signing_${kind} PROPERTIES
      LABELS release TIMEOUT 180 FIXTURES_REQUIRED kirva_old_osslsigncode)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kirva_add_package)
