# ocbgp_vo_fuzz_input(TARGET): lets TARGET include vo_fuzz_input.h, with the
# native tags it draws from generated out of the handler list.
function(ocbgp_vo_fuzz_input target)
  get_target_property(handlers ymap_gen_lists YMAP_VO_HANDLERS)
  set(tags "${CMAKE_CURRENT_BINARY_DIR}/vo_fuzz_tags.inc")
  add_custom_command(
    OUTPUT "${tags}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/fuzz/tags_inc.py" "${handlers}" "${tags}"
    DEPENDS "${handlers}" "${PROJECT_SOURCE_DIR}/fuzz/tags_inc.py"
    VERBATIM)
  add_custom_target(${target}_tags DEPENDS "${tags}")
  add_dependencies(${target}_tags ymap_gen_lists)
  add_dependencies(${target} ${target}_tags)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}/fuzz"
    "${PROJECT_SOURCE_DIR}/manageability/yang/framework/mapping/oc-bgp/src")
endfunction()
