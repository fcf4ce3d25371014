# How a program is put together. Each folder of the program declares its
# sources as a part (quillarc_sources); each program is one quillarc_program
# call naming its build profile, its transport and its platform parts. A part
# is compiled once per profile (and once more 32-bit where a program asks),
# as an object library, with the profile's definition and the core's flags.
#
# Parts: core (frontend, commands, lib, platform/common), transport_<kind>
# (transport/<kind>) and platform_<name> (platform/<build>).

set(QUILLARC_PROFILES linux uefi dos)

# quillarc_sources(<part> [PROFILES <profile>...] [FREESTANDING]
#                  [SYSTEM_INCLUDES <dir>...] SOURCES <file>...)
# Adds sources (relative to the calling folder) to a part, for the profiles
# named or else for all. FREESTANDING: the part is portable like the core
# and is checked with it (tests/build_checks).
function(quillarc_sources part)
  cmake_parse_arguments(arg "FREESTANDING" "" "PROFILES;SYSTEM_INCLUDES;SOURCES" ${ARGN})
  if(NOT arg_PROFILES)
    set(arg_PROFILES ${QUILLARC_PROFILES})
  endif()
  foreach(src ${arg_SOURCES})
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(profile ${arg_PROFILES})
      set_property(GLOBAL APPEND PROPERTY QUILLARC_PART_${part}_${profile} ${path})
    endforeach()
  endforeach()
  get_property(profiles GLOBAL PROPERTY QUILLARC_PART_${part}_PROFILES)
  list(APPEND profiles ${arg_PROFILES})
  list(REMOVE_DUPLICATES profiles)
  set_property(GLOBAL PROPERTY QUILLARC_PART_${part}_PROFILES ${profiles})
  set_property(GLOBAL APPEND PROPERTY QUILLARC_PART_${part}_INCLUDES ${arg_SYSTEM_INCLUDES})
  if(arg_FREESTANDING)
    set_property(GLOBAL PROPERTY QUILLARC_PART_${part}_FREESTANDING TRUE)
  endif()
endfunction()

# The sources of one part for one profile, in the order declared.
function(quillarc_part_sources out part profile)
  get_property(sources GLOBAL PROPERTY QUILLARC_PART_${part}_${profile})
  if(NOT sources)
    message(FATAL_ERROR "the ${profile} program has no part ${part}")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The object library of a part for one profile: quillarc_<part>_<profile>,
# or quillarc_<part> where the part serves one profile only; 32 appended for
# a 32-bit build.
function(quillarc_part_target out part profile m32)
  get_property(profiles GLOBAL PROPERTY QUILLARC_PART_${part}_PROFILES)
  list(LENGTH profiles count)
  set(target quillarc_${part})
  if(count GREATER 1)
    string(APPEND target _${profile})
  endif()
  if(m32)
    string(APPEND target 32)
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# quillarc_parts(<profile> [M32] <part>...): the object library of each
# part, made on first use. M32 builds them for a 32-bit program (pointers
# and records as under the DOS extender).
function(quillarc_parts profile)
  cmake_parse_arguments(arg "M32" "" "" ${ARGN})
  string(TOUPPER ${profile} macro)
  foreach(part ${arg_UNPARSED_ARGUMENTS})
    quillarc_part_target(target ${part} ${profile} "${arg_M32}")
    if(TARGET ${target})
      continue()
    endif()
    quillarc_part_sources(sources ${part} ${profile})
    get_property(includes GLOBAL PROPERTY QUILLARC_PART_${part}_INCLUDES)
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    if(includes)
      target_include_directories(${target} SYSTEM PUBLIC ${includes})
    endif()
    target_compile_definitions(${target} PUBLIC QUILLARC_PROFILE=QUILLARC_PROFILE_${macro})
    target_compile_options(${target} PRIVATE ${QUILLARC_CORE_FLAGS})
    if(arg_M32)
      target_compile_options(${target} PUBLIC -m32)
      target_link_options(${target} PUBLIC -m32)
    endif()
  endforeach()
endfunction()

# quillarc_program(<name> PROFILE <linux|uefi|dos> TRANSPORT <linux|direct>
#                  PLATFORM <platform part>... ENTRY <source> [M32]
#                  [LIBRARY <target>] [MACHINE <target>...] [EFI_IMAGE]
#                  [INSTALL <directory>])
# A program: the core of its profile, its transport and its platform parts,
# started at ENTRY (a source relative to the top folder). LIBRARY names the
# program without its entry, for tests and tools that call into it. MACHINE:
# what the program runs on when it is not the real machine (a stand-in
# firmware or DOS machine over the emulated controllers). EFI_IMAGE: a PE32+
# application for the UEFI firmware, cross-built by clang and lld-link.
function(quillarc_program name)
  cmake_parse_arguments(arg "M32;EFI_IMAGE" "PROFILE;TRANSPORT;ENTRY;LIBRARY;INSTALL" "PLATFORM;MACHINE" ${ARGN})
  set(parts core transport_${arg_TRANSPORT})
  foreach(platform ${arg_PLATFORM})
    list(APPEND parts platform_${platform})
  endforeach()
  set(entry ${CMAKE_SOURCE_DIR}/${arg_ENTRY})
  quillarc_note_portable(${arg_PROFILE} "${parts}" "${arg_M32}" "${arg_EFI_IMAGE}")
  if(arg_EFI_IMAGE)
    quillarc_efi_image(${name} ${arg_PROFILE} "${parts}" ${entry} "${arg_INSTALL}")
    return()
  endif()

  set(m32)
  if(arg_M32)
    set(m32 M32)
  endif()
  quillarc_parts(${arg_PROFILE} ${m32} ${parts})
  set(library ${arg_LIBRARY})
  if(NOT library)
    set(library ${name}_program)
  endif()
  # One archive of every part: the core calls back into the platform, and
  # the linker resolves that within one archive.
  add_library(${library} STATIC)
  foreach(part ${parts})
    quillarc_part_target(objects ${part} ${arg_PROFILE} "${arg_M32}")
    target_link_libraries(${library} PUBLIC ${objects})
  endforeach()

  add_executable(${name} ${entry})
  target_link_libraries(${name} PRIVATE ${library} ${arg_MACHINE})
  target_compile_options(${name} PRIVATE ${QUILLARC_CORE_FLAGS})
  if(arg_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${arg_INSTALL})
  endif()
endfunction()

# What the freestanding check compiles (tests/build_checks): the core and the
# other freestanding parts of the first program of each profile, for that
# program's machine word, unless an EFI image compiles them that way already.
function(quillarc_note_portable profile parts m32 image)
  get_property(noted GLOBAL PROPERTY QUILLARC_PORTABLE_PROFILES)
  if(image)
    set_property(GLOBAL PROPERTY QUILLARC_PORTABLE_${profile}_IMAGE TRUE)
  endif()
  if(profile IN_LIST noted)
    return()
  endif()
  set(sources)
  foreach(part ${parts})
    get_property(freestanding GLOBAL PROPERTY QUILLARC_PART_${part}_FREESTANDING)
    if(part STREQUAL "core" OR freestanding)
      quillarc_part_sources(part_sources ${part} ${profile})
      list(APPEND sources ${part_sources})
    endif()
  endforeach()
  set(arch x86_64)
  if(m32)
    set(arch i386)
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLARC_PORTABLE_PROFILES ${profile})
  set_property(GLOBAL PROPERTY QUILLARC_PORTABLE_${profile}_ARCH ${arch})
  set_property(GLOBAL PROPERTY QUILLARC_PORTABLE_${profile}_SOURCES ${sources})
endfunction()

# quillarc_portable_cores(<out>): profile=arch of each core the freestanding
# check compiles; quillarc_portable_sources(<out> <profile>) its sources.
function(quillarc_portable_cores out)
  get_property(profiles GLOBAL PROPERTY QUILLARC_PORTABLE_PROFILES)
  set(cores)
  foreach(profile ${profiles})
    get_property(image GLOBAL PROPERTY QUILLARC_PORTABLE_${profile}_IMAGE)
    get_property(arch GLOBAL PROPERTY QUILLARC_PORTABLE_${profile}_ARCH)
    if(NOT image)
      list(APPEND cores ${profile}=${arch})
    endif()
  endforeach()
  set(${out} ${cores} PARENT_SCOPE)
endfunction()

function(quillarc_portable_sources out profile)
  get_property(sources GLOBAL PROPERTY QUILLARC_PORTABLE_${profile}_SOURCES)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The EFI image: every source of the parts and the entry compiled
# freestanding for the firmware's ABI, linked as an EFI application. The
# target is the name with its dot as a dash (quillarc-efi); the image lands
# at the top of the build tree.
function(quillarc_efi_image name profile parts entry destination)
  find_program(QUILLARC_EFI_CXX NAMES clang++ clang++-14)
  find_program(QUILLARC_EFI_LINK NAMES lld-link lld-link-14)
  if(NOT QUILLARC_EFI_CXX OR NOT QUILLARC_EFI_LINK)
    message(FATAL_ERROR "clang++ and lld-link are needed for ${name}: run scripts/setup")
  endif()
  execute_process(COMMAND ${QUILLARC_EFI_CXX} -print-resource-dir OUTPUT_VARIABLE clang_resource
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(TOUPPER ${profile} macro)
  set(sources)
  set(includes)
  foreach(part ${parts})
    quillarc_part_sources(part_sources ${part} ${profile})
    get_property(part_includes GLOBAL PROPERTY QUILLARC_PART_${part}_INCLUDES)
    list(APPEND sources ${part_sources})
    foreach(dir ${part_includes})
      list(APPEND includes -isystem ${dir})
    endforeach()
  endforeach()
  list(APPEND sources ${entry})
  set(flags --target=x86_64-unknown-windows -std=c++17 -O2 -ffreestanding -fno-exceptions -fno-rtti
      -fshort-wchar -mno-red-zone -fno-stack-protector -mno-stack-arg-probe -fno-threadsafe-statics
      -nostdinc -isystem ${clang_resource}/include ${includes} -I${CMAKE_SOURCE_DIR} -DGNU_EFI_USE_MS_ABI
      -DQUILLARC_PROFILE=QUILLARC_PROFILE_${macro} -Wall -Wextra -Werror -Wshadow)
  set(objects)
  foreach(src ${sources})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REPLACE "/" "_" object_name ${rel})
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/${name}.objects/${object_name}.obj)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${QUILLARC_EFI_CXX} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} DEPFILE ${obj}.d
      COMMENT "Compiling ${rel} for UEFI" COMMAND_EXPAND_LISTS VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(image ${CMAKE_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${image}
    COMMAND ${QUILLARC_EFI_LINK} /nologo /subsystem:efi_application /entry:efi_main /nodefaultlib
            /out:${image} ${objects}
    DEPENDS ${objects} COMMENT "Linking ${name}" VERBATIM)
  string(REPLACE "." "-" target ${name})
  add_custom_target(${target} ALL DEPENDS ${image})
  if(destination)
    install(FILES ${image} DESTINATION ${destination})
  endif()
endfunction()
