"""The one-scene project files the screenshot scripts open.

An object is (frames, effects) on its own layer, from the top: frames as the project file writes them
("0,60,149": start, section points, end), effects a list of (effect name, {item: value}).
"""


def with_first_items(objects):
    """Objects given as (frames, effect names, items of the first effect) in the general form."""
    return [(frames, [(name, items if k == 0 else {}) for k, name in enumerate(names)])
            for frames, names, items in objects]


def write_project(path, name, cursor_frame, objects, width=640, height=360):
    lines = ["[project]", "version=2003800", f"file={path}", "display.scene=0", "preview.scene=0",
             "[scene.0]", "scene=0", f"name={name}", f"video.width={width}", f"video.height={height}",
             "video.rate=30", "video.scale=1", f"cursor.frame={cursor_frame}"]
    for index, (frames, effects) in enumerate(objects):
        lines += [f"[{index}]", f"layer={index}", f"frame={frames}"]
        for k, (effect, values) in enumerate(effects):
            lines += [f"[{index}.{k}]", f"effect.name={effect}"] + [f"{key}={value}" for key, value in values.items()]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
