// The six window passes of ぼかし, the same for every way of reading the window: each includer defines
// windowSum(pixel, step, start), the mean of the window of 2 × range + 1 texels along step whose first
// texel lies `start` texels from the pixel, before it includes this.

#ifndef MOBRIX_BOKASHI_FILTER_WINDOWS_HLSLI
#define MOBRIX_BOKASHI_FILTER_WINDOWS_HLSLI

// The output is 2 × range larger along the axis than the source: output x takes the source window
// x - 2 × range ... x, so that nothing is cut off.
float4 expandHorizontal(float4 position : SV_Position) : SV_Target0 {
    return windowSum(position.xy, float2(1, 0), -2 * range);
}
float4 expandVertical(float4 position : SV_Position) : SV_Target0 {
    return windowSum(position.xy, float2(0, 1), -2 * range);
}
// The same size, the window centred on the pixel; what lies beyond the edge is the reader's.
float4 transparentHorizontal(float4 position : SV_Position) : SV_Target0 {
    return windowSum(position.xy, float2(1, 0), -range);
}
float4 transparentVertical(float4 position : SV_Position) : SV_Target0 {
    return windowSum(position.xy, float2(0, 1), -range);
}
float4 repeatHorizontal(float4 position : SV_Position) : SV_Target0 {
    return windowSum(position.xy, float2(1, 0), -range);
}
float4 repeatVertical(float4 position : SV_Position) : SV_Target0 {
    return windowSum(position.xy, float2(0, 1), -range);
}

#endif
