// The source made opaque (alpha 1).
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);

float4 main(float4 position : SV_Position) : SV_Target0 {
    return float4(loadTexel(texture0, int2(position.xy)).rgb, 1);
}

// The same with red and blue swapped, drawn into an R8G8B8A8 target: its bytes are then those of a
// B8G8R8X8 target, and the read-back copies them as they are instead of reordering every pixel. The target
// has the source's size, so no load falls outside the source.
float4 toBgrx(float4 position : SV_Position) : SV_Target0 {
    return float4(texture0.Load(int3(int2(position.xy), 0)).bgr, 1);
}
