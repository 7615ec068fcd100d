# The browser build (emcmake). FLAGFALL_WEB_DEPS lists the folders tools/web/deps.sh built (SDL2 and its add-ons,
# freetype, SQLite); their static archives are linked by full path, since static builds of the SDL add-ons install
# no pkg-config files and emcc would otherwise reach for ports it cannot fetch. FLAGFALL_WEB_PACK is the folder of
# assets to pack beside the page (the baked map, flags, one font).
set(FLAGFALL_WEB_DEPS "" CACHE STRING "Folders of the browser build's libraries, ';'-separated")
set(FLAGFALL_WEB_PACK "" CACHE PATH "Folder of the assets packed into the site")

function(flagfall_web_archive var name)
    foreach(dir IN LISTS FLAGFALL_WEB_DEPS)
        if(EXISTS "${dir}/lib/${name}")
            set(${var} "${dir}/lib/${name}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${name} is in none of FLAGFALL_WEB_DEPS (${FLAGFALL_WEB_DEPS}); run ./flagfall web")
endfunction()

flagfall_web_archive(sdl2_a libSDL2.a)
flagfall_web_archive(sdl2_image_a libSDL2_image.a)
flagfall_web_archive(sdl2_ttf_a libSDL2_ttf.a)
flagfall_web_archive(sdl2_mixer_a libSDL2_mixer.a)
flagfall_web_archive(freetype_a libfreetype.a)
flagfall_web_archive(sqlite_a libsqlite3.a)

set(web_includes "")
foreach(dir IN LISTS FLAGFALL_WEB_DEPS)
    list(APPEND web_includes "${dir}/include")
    if(EXISTS "${dir}/include/SDL2")
        list(APPEND web_includes "${dir}/include/SDL2")
    endif()
endforeach()

add_library(ff_sdl INTERFACE)
target_include_directories(ff_sdl SYSTEM INTERFACE ${web_includes})
target_link_libraries(ff_sdl INTERFACE ${sdl2_image_a} ${sdl2_ttf_a} ${freetype_a} ${sdl2_mixer_a} ${sdl2_a})
add_library(ff_sqlite INTERFACE)
target_link_libraries(ff_sqlite INTERFACE ${sqlite_a})

# nlohmann-json is header-only: its folder alone, so no host header reaches the browser build.
find_path(FLAGFALL_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_include "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_include}")
file(CREATE_LINK "${FLAGFALL_JSON_HEADERS}/nlohmann" "${json_include}/nlohmann" SYMBOLIC)
add_library(ff_json INTERFACE)
target_include_directories(ff_json SYSTEM INTERFACE "${json_include}")

# Exceptions on: the JSON reader reports bad input by throwing, and emcc drops every catch without this. Only the
# JSON code's one catching function may catch: every other call then goes without the costly way of calling that
# catching needs, which makes the program a good part smaller.
set(web_catching "-sEXCEPTION_CATCHING_ALLOWED=[_ZN8platform14JsonSerializer16catchesJsonErrorEPFvPvES1_]")
add_compile_options(-fexceptions "${web_catching}")
add_link_options(-fexceptions "${web_catching}")

# Assets are read relative to the page's file system root; one font, bold drawn by emboldening it.
set(FLAGFALL_ASSETS_DIR "assets")
add_compile_definitions(FLAGFALL_FONT_REGULAR="assets/fonts/DejaVuSans.ttf" FLAGFALL_FONT_BOLD="")

function(flagfall_web_site)
    add_executable(flagfall src/main_web.cpp)
    target_link_libraries(flagfall PRIVATE ff_app)
    set_target_properties(flagfall PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/site" OUTPUT_NAME
                                                                                                  "index" SUFFIX ".html")
    set(shell "${CMAKE_SOURCE_DIR}/web/shell.html")
    target_link_options(
        flagfall PRIVATE
        --shell-file "${shell}"
        "SHELL:--preload-file ${FLAGFALL_WEB_PACK}@/assets"
        -lidbfs.js
        -sALLOW_MEMORY_GROWTH=1
        -sINITIAL_MEMORY=64MB
        -sMINIFY_HTML=0
        -sEXIT_RUNTIME=0
        # Only a browser page runs it: the script carries nothing for Node.js or workers.
        -sENVIRONMENT=web
        # SDL's audio needs these two page functions; from a file, as the names start with '$'.
        "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library_funcs.json"
        "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"UTF8ToString\",\"FS\"]"
        "-sEXPORTED_FUNCTIONS=[\"_main\"]")
    # tools/web/build.sh rewrites this list of the packed files whenever one of them changes.
    set_property(TARGET flagfall APPEND PROPERTY LINK_DEPENDS "${shell}" "${FLAGFALL_WEB_PACK}.list")
endfunction()
